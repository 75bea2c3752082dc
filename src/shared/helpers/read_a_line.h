#pragma once
// One text line of a file held in memory, the one line rule of every text file the
// program reads (results files, the body-model file). A line ends at CR, NUL or LF, or
// at the end of the data; an LF straight after a CR or NUL belongs to that line end.
// Lines are bytes: the caller decodes them (the program's files hold UTF-8).
#include <cstddef>
#include <string_view>

namespace tavrin {

// Reads the line that starts at `pos` into `line` (a view into `data`) and moves `pos`
// past its end. False, with nothing read, once `pos` is at the end of the data, so a
// last line end is not followed by an empty line.
bool read_a_line(std::string_view data, std::size_t& pos, std::string_view& line);

}  // namespace tavrin
