#include "bit_map.h"

#include <cstdint>

namespace tavrin {

void set_map_bit(Long* longs, int n_longs, long bit) {
    if (bit < 0 || bit >= long(n_longs) * 32) return;
    auto word = static_cast<std::uint32_t>(longs[bit / 32]);
    word |= std::uint32_t{1} << (bit % 32);
    longs[bit / 32] = static_cast<Long>(word);
}

BitMap bit_map_of(const DilationImage& image) {
    BitMap map{};
    for (int y = 1; y <= kDilationSide; ++y)
        for (int x = 1; x <= kDilationSide; ++x)
            if (image(y, x) != 0) set_map_bit(map.data(), kBitMapLongs, long(y - 1) * kDilationSide + (x - 1));
    return map;
}

DilationImage image_of(const BitMap& map) {
    DilationImage image(kDilationSide, kDilationSide, 0);
    for (int y = 1; y <= kDilationSide; ++y)
        for (int x = 1; x <= kDilationSide; ++x) {
            const long p = long(y - 1) * kDilationSide + (x - 1);
            image(y, x) = (static_cast<std::uint32_t>(map[size_t(p / 32)]) >> (p % 32)) & 1u;
        }
    return image;
}

}  // namespace tavrin
