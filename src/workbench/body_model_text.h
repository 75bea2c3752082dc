#pragma once
// Line and item splitting of the body-model file.
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::body_model_text {

// A line ends at a CR or a NUL (a LF right after it belongs to the line end), or at a
// lone LF; the last line may end at the end of the data.
std::vector<std::string> split_lines(std::string_view bytes);

// Items separated by blanks; empty items and items that begin with "[" or end with "]"
// are dropped.
std::vector<std::string> split_on_spaces(const std::string& s);

}  // namespace tavrin::body_model_text
