/*
 * Scans from blank to blank, taking the text between each pair; runs of blanks give empty items,
 * which are dropped.
 */
#include "split_on_spaces.h"

namespace tavrin {

std::vector<std::string_view> split_on_spaces(std::string_view line) {
    std::vector<std::string_view> items;
    size_t start = 0;
    while (start <= line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view item = line.substr(start, end - start);
        // An item such as "[x" or "x]" is dropped.
        if (!item.empty() && item.front() != '[' && item.back() != ']') items.push_back(item);
        start = end + 1;
    }
    return items;
}

}  // namespace tavrin
