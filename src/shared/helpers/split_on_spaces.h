#pragma once
// The item splitter of the key-point file and the body-model file.
#include <string_view>
#include <vector>

namespace tavrin {

// Splits at blanks and keeps, in order, the items that are not empty, do not begin
// with "[" and do not end with "]".
std::vector<std::string_view> split_on_spaces(std::string_view line);

}  // namespace tavrin
