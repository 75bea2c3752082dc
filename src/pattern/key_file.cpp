/*
 * Turns key-file text into a KeyFile. LineReader cuts lines at CR LF, LF or CR and counts them for
 * the messages. to_double and to_long convert single items. parse_key_file reads the count line,
 * then for each key point one location line and seven descriptor lines. read_key_file loads the
 * bytes and adds the path to a parse error.
 */
#include "key_file.h"

#include <charconv>
#include <cmath>
#include <limits>
#include "file_io.h"

namespace tavrin {

namespace {

class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        // Text ending in a line end yields no trailing empty line, and empty text yields no line
        // at all.
        if (at_ >= text_.size()) return false;
        size_t end = at_;
        while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
        line = text_.substr(at_, end - at_);
        // CR LF is taken as one line end; a lone CR or LF also ends the line.
        if (end < text_.size() && text_[end] == '\r') ++end;
        if (end < text_.size() && text_[end] == '\n') ++end;
        at_ = end;
        ++number_;
        return true;
    }
    int number() const { return number_; }

private:
    std::string_view text_;
    size_t at_ = 0;
    int number_ = 0;
};

bool to_double(std::string_view item, double& v) {
    // from_chars refuses a leading '+', so a single one is stripped here.
    if (!item.empty() && item.front() == '+') item.remove_prefix(1);
    const auto r = std::from_chars(item.data(), item.data() + item.size(), v);
    // The whole item must be consumed, so "1.5x" is refused, and infinities or NaN parsed as text
    // are refused too.
    return r.ec == std::errc() && r.ptr == item.data() + item.size() && std::isfinite(v);
}

// Whole number of Long range; a fraction rounds to the nearest, halves to even.
bool to_long(std::string_view item, Long& v) {
    double d;
    if (!to_double(item, d)) return false;
    // Under the default rounding mode "2.5" becomes 2 and "3.5" becomes 4.
    d = std::nearbyint(d);
    // Values beyond Long's range are refused before the conversion.
    if (d < std::numeric_limits<Long>::min() || d > std::numeric_limits<Long>::max()) return false;
    v = Long(d);
    return true;
}

QString bad_item(const LineReader& lines, std::string_view item) {
    return QStringLiteral("Key file line %1: \"%2\" is not a number.")
        .arg(lines.number())
        .arg(QString::fromLatin1(item.data(), qsizetype(item.size())));
}

}  // namespace

bool parse_key_file(std::string_view text, KeyFile& out, QString& error) {
    LineReader lines(text);
    std::string_view line;
    if (!lines.next(line)) {
        error = QStringLiteral("The key file is empty.");
        return false;
    }
    auto items = split_on_spaces(line);
    KeyFile file;
    // Only the first item is read; the descriptor length on the count line is not checked, and a
    // negative count is refused.
    if (items.empty() || !to_long(items[0], file.declared_count) || file.declared_count < 0) {
        error = QStringLiteral("The key file does not begin with a key-point count.");
        return false;
    }
    // For example, a count of 1500 reads 1000 key points while declared_count keeps 1500.
    const int n = std::min<Long>(file.declared_count, kMaxKeyPoints);
    file.keys.resize(size_t(n));
    for (int k = 0; k < n; ++k) {
        KeyPoint& key = file.keys[size_t(k)];
        if (!lines.next(line)) {
            error = QStringLiteral("The key file ends after %1 of its %2 key points.").arg(k).arg(n);
            return false;
        }
        items = split_on_spaces(line);
        // Items beyond the fourth are ignored.
        if (items.size() < 4) {
            error = QStringLiteral("Key file line %1: a key point needs row, column, scale and orientation.")
                        .arg(lines.number());
            return false;
        }
        for (int i = 0; i < 4; ++i)
            if (!to_double(items[size_t(i)], key.location[size_t(i)])) {
                error = bad_item(lines, items[size_t(i)]);
                return false;
            }
        // first takes 0, 20, up to 120, so the loop reads seven lines and the last one has a share
        // of 8.
        for (int first = 0; first < kKeyDescriptorLength; first += 20) {
            if (!lines.next(line)) {
                error = QStringLiteral("The key file ends inside key point %1.").arg(k + 1);
                return false;
            }
            items = split_on_spaces(line);
            const int share = std::min(20, kKeyDescriptorLength - first);
            // Missing items leave the value-initialised zeros in place.
            for (int i = 0; i < share && i < int(items.size()); ++i)
                if (!to_long(items[size_t(i)], key.descriptor[size_t(first + i)])) {
                    error = bad_item(lines, items[size_t(i)]);
                    return false;
                }
        }
    }
    // `out` is only written once the whole file has parsed, so a failure leaves it unchanged.
    out = std::move(file);
    return true;
}

bool read_key_file(const QString& path, KeyFile& out, QString& error) {
    std::vector<Byte> bytes;
    if (!read_file_bytes(path, bytes, error)) return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!parse_key_file(text, out, error)) {
        // Only parse errors get the path; a failed read keeps the message read_file_bytes gave.
        error += QStringLiteral(" (%1)").arg(path);
        return false;
    }
    return true;
}

}  // namespace tavrin
