#include "bit_map.h"

#include <cstdint>
#include "shared/helpers/set_bit.h"

namespace tavrin {

BitMap bit_map_of(const DilationImage& image) {
    // The grid is row-major, so pixel (x, y) sits at data index (y-1)*296 + (x-1): the
    // bit number itself.
    BitMap map{};
    const Byte* px = image.data();
    for (std::int64_t p = 0; p < std::int64_t(kDilationSide) * kDilationSide; ++p)
        if (px[p] != 0) set_bit(map, p);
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
