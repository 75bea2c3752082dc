/*
 * Splits a settings file's text into fields and applies every key=value field after the first to a
 * copy of Settings through config_assign. read_settings_file loads the bytes, decode_text_file
 * turns them into text, settings_fields cuts that text into fields, and read_settings_text checks
 * and applies them. The copy replaces the caller's Settings only when every field converts, so the
 * first failure at any step returns its message and leaves `settings` as it was.
 */
#include "settings_file.h"

#include <QFile>
#include "config_assign.h"
#include "shared/helpers/decode_text.h"

namespace tavrin {
namespace {

bool is_line_end(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Steps over one field end at `pos`: a comma or a line end (CR LF taken together).
qsizetype skip_field_end(const QString& text, qsizetype pos) {
    if (pos >= text.size()) return pos;
    if (text[pos] == QLatin1Char(',') || text[pos] == QLatin1Char('\n')) return pos + 1;
    if (text[pos] == QLatin1Char('\r'))
        return (pos + 1 < text.size() && text[pos + 1] == QLatin1Char('\n')) ? pos + 2 : pos + 1;
    return pos;
}

}  // namespace

// Example: x,"a,b"z,c=1 followed by CR LF gives x, a,b and c=1, and the z after the closing quote
// is dropped. A comma or line end at the very end of the text adds no empty field, but two in a
// row (as in a,,b) do.
std::vector<QString> settings_fields(const QString& text) {
    std::vector<QString> fields;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        if (text[pos] == QLatin1Char('"')) {
            // A quoted field ends at the next quote or, if it is never closed, at the line end, so
            // it never spans lines.
            qsizetype close = pos + 1;
            while (close < n && text[close] != QLatin1Char('"') && !is_line_end(text[close])) ++close;
            fields.push_back(text.mid(pos + 1, close - pos - 1));
            pos = close;
            // Anything between the closing quote and the field end is dropped.
            while (pos < n && text[pos] != QLatin1Char(',') && !is_line_end(text[pos])) ++pos;
        } else {
            qsizetype end = pos;
            while (end < n && text[end] != QLatin1Char(',') && !is_line_end(text[end])) ++end;
            fields.push_back(text.mid(pos, end - pos));
            pos = end;
        }
        pos = skip_field_end(text, pos);
    }
    return fields;
}

std::optional<QString> read_settings_text(Settings& settings, const QByteArray& bytes, const QString& file_name) {
    const std::vector<QString> fields = settings_fields(decode_text_file(bytes));
    Settings work = settings;
    for (size_t i = 1; i < fields.size(); ++i) {
        const QString& field = fields[i];
        if (field.trimmed().isEmpty()) continue;
        // The field is split at the first "=", so k=a=b gives the value "a=b" to key k. Key and
        // value reach config_assign untrimmed.
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        if (eq < 0)
            return QStringLiteral("Settings file \"%1\": the field \"%2\" has no \"=\" (key=value expected). "
                                  "No setting was changed.")
                .arg(file_name, field);
        if (auto error = config_assign(work, field.left(eq), field.mid(eq + 1)))
            return QStringLiteral("Settings file \"%1\": %2 No setting was changed.").arg(file_name, *error);
    }
    // Zero stands for the default in both.
    if (work.avg_depth_default == 0) work.avg_depth_default = 10;
    if (work.critical_distance == 0) work.critical_distance = 9;
    // This is the only place the caller's Settings changes, and it is reached only after every
    // field has passed.
    settings = std::move(work);
    return std::nullopt;
}

std::optional<QString> read_settings_file(Settings& settings, const QString& data_folder) {
    // data_folder is used as a prefix just as it is given, with no separator put in between.
    const QString path = data_folder + QLatin1String(kSettingsFileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read the settings file \"%1\": %2. No setting was changed.")
            .arg(path, file.errorString());
    const QByteArray bytes = file.readAll();
    // A failed readAll shows only in error(), so the error is checked before the bytes are used.
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("Cannot read the settings file \"%1\": %2. No setting was changed.")
            .arg(path, file.errorString());
    file.close();
    return read_settings_text(settings, bytes, path);
}

}  // namespace tavrin
