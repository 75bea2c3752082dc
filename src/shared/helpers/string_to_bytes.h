#pragma once
// A text as the fixed 80-byte record handed to the fingerprint writer: one byte per
// character (Latin-1), zeros after the text.
#include <QString>
#include <array>
#include <optional>
#include "shared/numeric_types.h"

namespace tavrin {

using Record80 = std::array<Byte, 80>;

// Fills `record`. A text of more than 80 characters, or one with a character that
// has no single-byte code, does not fit: the record is left all zeros and the
// error message is returned.
[[nodiscard]] std::optional<QString> string_to_bytes(const QString& text, Record80& record);

}  // namespace tavrin
