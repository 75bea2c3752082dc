#pragma once
// Reader of the SIFT key files: a count line "<n> <descriptor length>", then per key
// point a line "row column scale orientation" and 128 descriptor values in six lines of
// 20 and one of 8. Lines end in CR LF, LF or CR.
#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <vector>
#include "shared/helpers/split_on_spaces.h"
#include "shared/numeric_types.h"

namespace tavrin {

inline constexpr int kMaxKeyPoints = 1000;
inline constexpr int kKeyDescriptorLength = 128;

struct KeyPoint {
    std::array<double, 4> location{};  // row, column, scale, orientation, as written
    std::array<Long, kKeyDescriptorLength> descriptor{};
};

struct KeyFile {
    Long declared_count = 0;  // as the count line says
    std::vector<KeyPoint> keys;  // at most kMaxKeyPoints
};

// A count above 1000 reads the first 1000 key points. A descriptor line with fewer
// items than its share fills what it has (the rest stay 0), extra items are ignored,
// a blank one still counts as one of the key point's lines. A file that ends early or
// holds an item that is not a number is refused with a message.
bool parse_key_file(std::string_view text, KeyFile& out, QString& error);
bool read_key_file(const QString& path, KeyFile& out, QString& error);

}  // namespace tavrin
