/*
 * Wraps the shared line reader and blank splitter so the body-model parser gets owning strings,
 * each copied out of a view into the source bytes.
 */
#include "body_model_text.h"

#include "shared/helpers/read_a_line.h"
#include "shared/helpers/split_on_spaces.h"

namespace tavrin::body_model_text {

std::vector<std::string> split_lines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    std::string_view line;
    while (read_a_line(bytes, pos, line)) lines.emplace_back(line);
    return lines;
}

// The shared splitter returns views into s, so each item is copied into its own string.
std::vector<std::string> split_on_spaces(const std::string& s) {
    std::vector<std::string> items;
    for (std::string_view item : tavrin::split_on_spaces(std::string_view(s))) items.emplace_back(item);
    return items;
}

}  // namespace tavrin::body_model_text
