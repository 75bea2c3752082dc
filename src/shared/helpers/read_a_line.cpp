#include "read_a_line.h"

namespace tavrin {

bool read_a_line(std::string_view data, std::size_t& pos, std::string_view& line) {
    if (pos >= data.size()) return false;
    std::size_t end = pos;
    while (end < data.size() && data[end] != '\r' && data[end] != '\0' && data[end] != '\n') ++end;
    line = data.substr(pos, end - pos);
    if (end >= data.size()) {
        pos = data.size();
    } else if (data[end] == '\n') {
        pos = end + 1;
    } else {
        // Only an LF is taken with a CR or NUL: a lone CR must not swallow the first
        // character of the next line.
        pos = end + 1 < data.size() && data[end + 1] == '\n' ? end + 2 : end + 1;
    }
    return true;
}

}  // namespace tavrin
