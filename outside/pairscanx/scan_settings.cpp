/*
 * Turns the text of a settings file into ScanSettings. read_settings loads the whole file and
 * hands it to parse_settings, which trims each line, skips blank and comment lines, and accepts a
 * key only when its value parses fully and lies in range. A missing file yields the defaults; any
 * other read failure yields nothing and a note.
 */
#include "scan_settings.h"

#include <charconv>
#include <sstream>
#include "shared/helpers/whole_file.h"

namespace tavrin::pairscanx {

namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

template <class T>
bool parse_number(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    // Both tests are needed: from_chars stops at the first character it cannot use, so "3x" would
    // give 3 without the p == end check.
    return ec == std::errc() && p == end;
}

}  // namespace

ScanSettings parse_settings(const std::string& text, std::vector<std::string>& notes) {
    ScanSettings s;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            notes.push_back("ignored settings line without '=': " + line);
            continue;
        }
        const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        int whole = 0;
        double real = 0;
        // A known key with a bad or out-of-range value falls through to the final else, so
        // "coarse_range=9" is noted and the default stays.
        if (key == "coarse_range" && parse_number(value, whole) && whole >= 0 && whole <= 8)
            s.coarse_range = whole;
        else if (key == "fine_range" && parse_number(value, whole) && whole >= 0 && whole <= 4)
            s.fine_range = whole;
        else if (key == "part_range" && parse_number(value, whole) && whole >= 0 && whole <= 4)
            s.part_range = whole;
        else if (key == "min_overlap" && parse_number(value, real) && real >= 0 && real <= 1)
            s.min_overlap = real;
        else
            notes.push_back("ignored setting: " + line);
    }
    return s;
}

std::optional<ScanSettings> read_settings(const std::string& path, std::vector<std::string>& notes) {
    std::string reason;
    bool missing = false;
    const std::optional<std::string> text = read_whole_file(path, reason, &missing);
    if (text) return parse_settings(*text, notes);
    // Only a file that does not exist counts as absent; an existing but unreadable path goes on to
    // the note and nothing.
    if (missing) return ScanSettings{};
    notes.push_back("cannot read the settings file " + path + ": " + reason);
    return std::nullopt;
}

}  // namespace tavrin::pairscanx
