#pragma once
// Line and item splitting of the body-model file.
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::body_model_text {

// The file's lines by read_a_line.
std::vector<std::string> split_lines(std::string_view bytes);

// Items separated by blanks; empty items and items that begin with "[" or end with "]"
// are dropped.
std::vector<std::string> split_on_spaces(const std::string& s);

}  // namespace tavrin::body_model_text
