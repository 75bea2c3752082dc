#pragma once
// The request to the fingerprint writer: the fixed parameters, six zero Doubles, the
// cell name and the file path as 80-byte zero-padded buffers, and the block image.
#include <QString>
#include <optional>
#include <vector>
#include "file_layouts.h"

namespace tavrin {

// Empty when the fingerprint file path of `cell` fits the writer's 80-byte record;
// otherwise the operator's message, which names the data folder and the limit.
QString fingerprint_path_error(const QString& data_folder, const QString& cell);

// Calls save_fprint; -1 means the fingerprint file has been written.
Long request_fingerprint(const NameBuffer& cell, const NameBuffer& path, const std::vector<Byte>& image);

}  // namespace tavrin
