#pragma once
// A text as the fixed 80-byte record handed to the fingerprint writer: the text's
// file-system bytes (UTF-8 here), zeros after them. The writer opens the path it is
// given, so the bytes must be the ones the file system knows the folder by.
#include <QString>
#include <array>
#include <optional>
#include "shared/numeric_types.h"

namespace tavrin {

inline constexpr int kRecord80Bytes = 80;
using Record80 = std::array<Byte, kRecord80Bytes>;

// None when the text needs more than 80 bytes or holds a NUL. Exactly 80 bytes fill
// the record with no terminating zero; the writer reads at most 80.
std::optional<Record80> string_to_bytes(const QString& text);

}  // namespace tavrin
