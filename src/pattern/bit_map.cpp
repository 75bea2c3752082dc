#include "bit_map.h"

#include <cstdint>

namespace tavrin {

BitMap bit_map_of(const DilationImage& image) {
    // The grid is row-major, so pixel (x, y) sits at data index (y-1)*296 + (x-1): the
    // bit number itself. 32 pixels make one Long.
    BitMap map{};
    const Byte* px = image.data();
    for (int i = 0; i < kBitMapLongs; ++i) {
        std::uint32_t word = 0;
        for (int b = 0; b < 32; ++b) word |= std::uint32_t(px[32 * i + b] != 0) << b;
        map[size_t(i)] = static_cast<Long>(word);
    }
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
