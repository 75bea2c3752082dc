#pragma once
// The request to the fingerprint writer: the fixed parameters, six zero Doubles, the
// cell name and the file path as 80-byte zero-padded buffers, and the block image.
#include <QString>
#include <optional>
#include <vector>
#include "file_layouts.h"

namespace tavrin {

// The text's file-system bytes, zero-padded to 80; nullopt when it needs more than 80
// bytes or holds a NUL.
std::optional<NameBuffer> name_buffer(const QString& text);

// Calls save_fprint; -1 means the fingerprint file has been written.
Long request_fingerprint(const NameBuffer& cell, const NameBuffer& path, const std::vector<Byte>& image);

}  // namespace tavrin
