#pragma once
// A prepared key list as bytes, for keeping beside the key file it was made from:
// everything make_key_list computes, so that reading it back is copying, not
// computing. The bytes hold the layout number below; a list kept by a build with
// another layout does not read and is made again.
#include <cstddef>
#include <string>
#include "key_list.h"

namespace tavrin::rankmill {

// Raised whenever KeyList or what make_key_list puts in it changes.
inline constexpr std::uint32_t kKeyListLayout = 1;

void append_key_list_bytes(const KeyList& list, std::string& out);

// False, leaving `out` unspecified, unless the bytes are one whole list of this
// layout whose counts and indices agree.
bool key_list_from_bytes(const char* data, std::size_t size, KeyList& out);

}  // namespace tavrin::rankmill
