#include "body_model_text.h"

#include "shared/helpers/split_on_spaces.h"

namespace tavrin::body_model_text {

std::vector<std::string> split_lines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\0' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
            if (c != '\n' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line.push_back(c);
            pending = true;
        }
    }
    if (pending) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> split_on_spaces(const std::string& s) {
    std::vector<std::string> items;
    for (std::string_view item : tavrin::split_on_spaces(std::string_view(s))) items.emplace_back(item);
    return items;
}

}  // namespace tavrin::body_model_text
