#pragma once
// Writes key points in the key-file layout the comparison reads: a count line
// "<n> 128", then per key point a line "row col scale orientation" and the 128
// descriptor values in six lines of 20 and one of 8. Lines end in CR LF; numbers are
// in the C locale.
#include <ostream>
#include <string>
#include <vector>
#include "sift_keys.h"

namespace tavrin::makekeys {

void write_key_file(std::ostream& out, const std::vector<SiftKey>& keys);
// Writes to a temporary name beside `path` and renames it into place.
bool save_key_file(const std::string& path, const std::vector<SiftKey>& keys, std::string& error);

}  // namespace tavrin::makekeys
