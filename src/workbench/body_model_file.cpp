/*
 * Reads a body-model text file into a BodyModelFile, then copies it into the model state.
 * parse_body_model walks the lines through a LineCursor. It skips blank lines and lines starting
 * with '@', removes bracketed text, and treats each remaining line as the header of the next of up
 * to eight sections; that section's reader may take further lines itself. Any problem is thrown as
 * a ParseError carrying a line number and becomes a single operator message, with ok left false.
 * apply_body_model writes only the sections the parse reached, so a file that stops early leaves
 * the later targets as they were.
 */
#include "body_model_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>
#include "body_model_text.h"
#include "shared/helpers/whole_file.h"

namespace tavrin {
namespace {

using body_model_text::split_on_spaces;

// A parse problem and the line where it was found; only parse_body_model catches it, and it turns
// it into the operator message.
struct ParseError {
    int line;
    std::string problem;
};

// The file's lines with their numbers, read one after another.
class LineCursor {
public:
    explicit LineCursor(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    bool at_end() const { return next_ >= lines_.size(); }
    // next_ has already moved past the line just read, so this is that line's 1-based number:
    // after reading lines_[0] it returns 1.
    int line_number() const { return int(next_); }  // of the line last read
    // Reading past the end throws at the last line's number; section and what serve only to word
    // that message.
    const std::string& next(int section, const char* what) {
        if (at_end())
            throw ParseError{int(next_), "the file ends inside section " + std::to_string(section) + ", where " +
                                             what + " should follow"};
        return lines_[next_++];
    }

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Trims blanks and tabs, allows one leading '+' (which from_chars refuses), and requires the whole
// rest to be one finite number, so "", "1.5x", "inf" and "nan" are all rejected; the message shows
// the trimmed text with its '+'.
double number(std::string_view item, int line, const std::string& what) {
    std::string_view s = item;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    const std::string_view shown = s;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        throw ParseError{line, what + ": " + quoted(shown) + " is not a number"};
    return v;
}

// Whole numbers: fractions rounded, halves to even.
Long integer(std::string_view item, int line, const std::string& what) {
    // For example "2.5" gives 2 and "3.5" gives 4. Values outside the 32-bit range are refused
    // instead of wrapped.
    const double v = std::nearbyint(number(item, line, what));
    if (v < -2147483648.0 || v > 2147483647.0) throw ParseError{line, what + ": " + quoted(item) + " is out of range"};
    return Long(v);
}

Long bounded(std::string_view item, int line, const std::string& what, Long lo, Long hi) {
    const Long v = integer(item, line, what);
    if (v < lo || v > hi)
        throw ParseError{line, what + " is " + std::to_string(v) + "; it must be from " + std::to_string(lo) +
                                   " to " + std::to_string(hi)};
    return v;
}

void need_items(const std::vector<std::string>& items, size_t n, int line, const std::string& what) {
    if (items.size() < n)
        throw ParseError{line, what + " needs " + std::to_string(n) + " items, the line holds " +
                                   std::to_string(items.size())};
}

std::vector<std::string> clean_items(const std::string& line, int number) {
    std::string s = line;
    // Bracketed text is removed before the split, so bracketed notes on a line never become items.
    if (!remove_sq_brackets(s)) throw ParseError{number, "a \"[\" has no matching \"]\""};
    return split_on_spaces(s);
}

// Two y values, then two angles read in degrees and stored in radians. Any items after the fourth
// are ignored.
ExtractRegion region(const std::vector<std::string>& items, int line, int section) {
    const std::string what = "section " + std::to_string(section);
    need_items(items, 4, line, what);
    return {number(items[0], line, what + " y0"), number(items[1], line, what + " y1"),
            radians(number(items[2], line, what + " angle 0")), radians(number(items[3], line, what + " angle 1"))};
}

void read_profile(BodyModelFile& f, const std::vector<std::string>& items, LineCursor& in) {
    const int header = in.line_number();
    need_items(items, 2, header, "section 4");
    f.profile_rows = bounded(items[0], header, "the number of profile rows", 1, ModelState::kMaxProfileRows);
    // At least one row is required, because read_stations and apply_body_model take rows.front()
    // and rows.back(). Zero columns is allowed.
    f.profile_cols = bounded(items[1], header, "the number of profile columns", 0, ModelState::kMaxProfileCols);
    for (int r = 0; r < f.profile_rows; ++r) {
        const std::string& line = in.next(4, "a profile row");
        const int n = in.line_number();
        std::vector<std::string_view> parts;
        size_t start = 0;
        // Splits at every comma and keeps empty pieces, so "1,,2" gives three parts, and the empty
        // middle part then fails number().
        for (;;) {
            const size_t comma = line.find(',', start);
            parts.emplace_back(std::string_view(line).substr(start, comma == std::string::npos ? std::string::npos
                                                                                                 : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        const std::string what = "profile row " + std::to_string(r);
        // Values past profile_cols + 1 on the line are ignored.
        if (parts.size() < size_t(f.profile_cols) + 1)
            throw ParseError{n, what + " needs " + std::to_string(f.profile_cols + 1) +
                                    " comma-separated numbers, the line holds " + std::to_string(parts.size())};
        BodyModelFile::ProfileRowValues row;
        row.position = number(parts[0], n, what);
        for (int j = 0; j < f.profile_cols; ++j) row.values.push_back(number(parts[j + 1], n, what));
        f.rows.push_back(std::move(row));
    }
}

// items is taken by value because it is replaced by the items of each following line.
void read_stations(BodyModelFile& f, std::vector<std::string> items, LineCursor& in) {
    // Section 5 can only follow section 4, and read_profile guarantees at least one row, so
    // front() and back() exist here.
    const double y_first = f.rows.front().position, y_last = f.rows.back().position;
    for (int k = 0; k < 4; ++k) {
        const int n = in.line_number();
        const std::string what = "station list " + std::to_string(k);
        need_items(items, 1, n, what);
        // Each list begins with its point count. The end points are the first and last profile
        // positions, and the count - 2 inner items are percentages of that span. With rows from 10
        // to 30, "4 25 50" gives y = 10, 15, 20, 30.
        const Long count = bounded(items[0], n, "the point count of " + what, 2, ModelState::kMaxStations);
        need_items(items, size_t(count - 1), n, what);
        auto& list = f.stations[k];
        list.count = count;
        list.y.assign(size_t(count), 0.0);
        list.y.front() = y_first;
        list.y.back() = y_last;
        for (int i = 1; i <= count - 2; ++i)
            list.y[i] = y_first + number(items[i], n, what) * 0.01 * (y_last - y_first);
        // The section header carries list 0, and lists 1 to 3 each take the next line, so section
        // 5 spans four lines.
        if (k < 3) items = clean_items(in.next(5, "a further station list"), in.line_number());
    }
    // at_end is checked first, so the empty description never reaches an error message, and a file
    // may end right after list 3.
    if (!in.at_end()) in.next(5, "");  // the line after the lists is not used
}

void read_values(BodyModelFile& f, const std::vector<std::string>& items, LineCursor& in) {
    const int header = in.line_number();
    need_items(items, 2, header, "section 6");
    // Zero entries is allowed. Each entry then fills a whole line that goes straight to number(),
    // without bracket removal.
    f.value_count = bounded(items[0], header, "the number of value entries", 0, ModelState::kMaxValues);
    f.value_angle = radians(number(items[1], header, "the section 6 angle"));
    for (int r = 0; r < f.value_count; ++r) {
        const std::string& line = in.next(6, "a value entry");
        f.values.push_back(number(line, in.line_number(), "value entry " + std::to_string(r)));
    }
}

void read_specials(BodyModelFile& f, const std::vector<std::string>& items, LineCursor& in) {
    const int header = in.line_number();
    // items is never empty here, because parse_body_model skips header lines that have no items.
    const Long s = bounded(items[0], header, "the number of special points", 0, BodyModelFile::kMaxSpecials);
    for (int r = 0; r < s; ++r) {
        BodyModelFile::SpecialPoint p;
        // Each point takes two lines. The first is a name line, kept exactly as read and at most
        // kMaxNameLength characters long. The second holds y, angle and weight, split without
        // bracket removal.
        p.name = in.next(8, "a special point's name line");
        if (p.name.size() > size_t(BodyModelFile::kMaxNameLength))
            throw ParseError{in.line_number(), "the name line of special point " + std::to_string(r) + " is longer than " +
                                                   std::to_string(BodyModelFile::kMaxNameLength) + " characters"};
        const auto values = split_on_spaces(in.next(8, "a special point's y, angle and weight"));
        const int n = in.line_number();
        const std::string what = "special point " + std::to_string(r);
        need_items(values, 3, n, what);
        p.y = number(values[0], n, what + " y");
        // The angle is stored as read, without the degree-to-radian conversion used in sections 2,
        // 3 and 6.
        p.theta = number(values[1], n, what + " angle");
        // The weight is kept in thousandths, so 0.25 becomes 250 and -1.2 becomes -1200.
        const double weight = std::nearbyint(number(values[2], n, what + " weight") * 1000.0);
        if (std::fabs(weight) > 2147483647.0) throw ParseError{n, what + " weight is out of range"};
        p.weight = Long(weight);
        f.specials.push_back(std::move(p));
    }
}

}  // namespace

// 180 degrees gives 3.14159265358979.
double radians(double degrees) { return degrees * 3.14159265358979 / 180.0; }

// Each "[...]" span is removed with its brackets. The scan restarts where the last removal began,
// so adjacent spans are caught. A nested "[a[b]c]" is cut at the first ']' and leaves "c]", and a
// lone ']' stays. An unmatched '[' returns false and leaves s unchanged.
bool remove_sq_brackets(std::string& s) {
    std::string out = s;
    for (size_t open = out.find('['); open != std::string::npos; open = out.find('[', open)) {
        const size_t close = out.find(']', open);
        if (close == std::string::npos) return false;
        out.erase(open, close - open + 1);
    }
    s = std::move(out);
    return true;
}

// Drops the first and last characters, so "(Eye)" gives "Eye". A name shorter than two characters
// gives an empty label.
std::string special_point_label(const std::string& name) {
    return name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string();
}

BodyModelReadResult parse_body_model(std::string_view bytes, const std::string& file_name) {
    BodyModelReadResult result;
    LineCursor in(body_model_text::split_lines(bytes));
    BodyModelFile& f = result.file;
    try {
        while (!in.at_end()) {
            const std::string& line = in.next(0, "");
            // '@' lines are skipped only between sections; lines taken by a section reader are not
            // checked for them.
            if (line.empty() || line[0] == '@') continue;
            const int n = in.line_number();
            const auto items = clean_items(line, n);
            if (items.empty()) continue;
            // clean_items has already run, so an unmatched '[' in these ignored lines still fails
            // the parse.
            if (f.sections == 8) continue;  // header lines after the eighth section
            const int section = ++f.sections;
            switch (section) {
                // Only the first item of section 1 is used.
                case 1: f.section1 = integer(items[0], n, "section 1"); break;
                case 2: f.extract_region = region(items, n, 2); break;
                case 3: f.section3 = region(items, n, 3); break;
                case 4: read_profile(f, items, in); break;
                case 5: read_stations(f, items, in); break;
                case 6: read_values(f, items, in); break;
                case 7: {
                    // The item count follows station list 1, which section 5 has set to at least
                    // 2: a count of 5 needs 4 numbers.
                    const size_t needed = size_t(f.stations[1].count - 1);
                    need_items(items, needed, n, "section 7");
                    for (size_t i = 0; i < needed; ++i)
                        f.section7.push_back(number(items[i], n, "section 7 item " + std::to_string(i)));
                    break;
                }
                case 8: read_specials(f, items, in); break;
            }
        }
    } catch (const ParseError& e) {
        result.error = "Body-model file " + quoted(file_name) + ", line " + std::to_string(e.line) + ": " + e.problem + ".";
        return result;
    }
    result.ok = true;
    return result;
}

BodyModelReadResult read_body_model_file(const std::string& path) {
    std::string reason;
    const std::optional<std::string> bytes = read_whole_file(path, reason);
    if (!bytes) {
        BodyModelReadResult result;
        result.error = "Body-model file " + quoted(path) + " cannot be opened: " + reason + ".";
        return result;
    }
    return parse_body_model(*bytes, path);
}

// Each block runs only if the parse reached its section. Sections are counted in order, so a file
// with five sections updates the region, the profile and the stations only.
void apply_body_model(const BodyModelFile& f, BodyModelTargets& t) {
    ModelState& st = t.state;
    if (f.sections >= 2) t.extract_region = f.extract_region;
    if (f.sections >= 4) {
        st.profile_rows = f.profile_rows;
        st.profile_cols = f.profile_cols;
        // The target arrays must hold the limits that parsing enforced (kMaxProfileRows,
        // kMaxProfileCols, kMaxStations, kMaxValues, kMaxSpecials).
        for (size_t r = 0; r < f.rows.size(); ++r) {
            st.profile[r].position = f.rows[r].position;
            for (size_t j = 0; j < f.rows[r].values.size(); ++j) st.profile[r].values[j] = f.rows[r].values[j];
        }
        st.y_first = f.rows.front().position;
        st.y_last = f.rows.back().position;
    }
    if (f.sections >= 5) {
        for (int k = 0; k < 4; ++k) {
            st.stations[k].station_count = f.stations[k].count;
            // station_y has a stride of 2: the list's i-th y goes to slot 2i, and the odd slots
            // are left as they were.
            for (size_t i = 0; i < f.stations[k].y.size(); ++i) st.stations[k].station_y[2 * i] = f.stations[k].y[i];
        }
    }
    if (f.sections >= 6) {
        st.value_count = f.value_count;
        st.value_angle = f.value_angle;
        for (size_t r = 0; r < f.values.size(); ++r) st.value_entries[r].value[0] = f.values[r];
    }
    if (f.sections >= 7) {
        // The section 7 values start just after count + 6 slots of station list 0's count; with a
        // count of 4 they begin at model_params[10].
        const size_t start = size_t(f.stations[0].count) + 6;
        for (size_t i = 0; i < f.section7.size(); ++i) t.model_params[start + i] = f.section7[i];
        t.model_params[5] = 1.0;
    }
    if (f.sections >= 8) {
        st.special_count = Long(f.specials.size());
        for (size_t r = 0; r < f.specials.size(); ++r) {
            const auto& p = f.specials[r];
            t.special_point_names[r] = p.name;
            // The fixed-width buffer is zeroed first, then at most kNameBytes bytes are copied, so
            // shorter names end zero-padded and longer ones are cut.
            std::memset(st.special_names[r], 0, ModelState::kNameBytes);
            std::memcpy(st.special_names[r], p.name.data(), std::min(p.name.size(), size_t(ModelState::kNameBytes)));
            st.special_y[r] = p.y;
            st.special_theta[r] = p.theta;
            t.known_points.weight[r] = p.weight;
        }
    }
}

}  // namespace tavrin
