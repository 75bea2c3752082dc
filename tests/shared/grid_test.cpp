#include "shared/grid.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include "pattern/spectrum.h"

namespace tavrin {
namespace {

// Grids and spectra of zeros take their storage zeroed instead of writing it; they
// must read as zeros even where the storage held other values before.
TEST(Grid, ZerosReadAsZerosOnReusedStorageAndOtherValuesAreWritten) {
    for (int round = 0; round < 3; ++round) {
        {
            Grid<double> used(kGridSize, kGridSize, 7.5);
            Grid<std::int16_t> small(16, 16, 3);
            RealSpectrum s;
            std::fill(s.data(), s.data() + s.size(), std::complex<double>(1, 2));
            ASSERT_EQ(used(kGridSize, kGridSize), 7.5);
            ASSERT_EQ(small(16, 16), 3);
        }
        const Grid<double> zeros(kGridSize, kGridSize);
        const Grid<std::int16_t> small(16, 16);
        const RealSpectrum s;
        EXPECT_TRUE(std::all_of(zeros.begin(), zeros.end(), [](double v) { return v == 0 && !std::signbit(v); }));
        EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](std::int16_t v) { return v == 0; }));
        EXPECT_TRUE(std::all_of(s.data(), s.data() + s.size(), [](std::complex<double> v) { return v == 0.0; }));
    }
    // A fill value that compares equal to zero but is not all zero bytes is written.
    const Grid<float> negative_zero(4, 4, -0.0f);
    EXPECT_TRUE(std::all_of(negative_zero.begin(), negative_zero.end(), [](float v) { return std::signbit(v); }));
    const Grid<float> hundred(kGridSize, kGridSize, 100.0f);
    EXPECT_TRUE(std::all_of(hundred.begin(), hundred.end(), [](float v) { return v == 100.0f; }));
    Grid<float> copy = hundred;
    EXPECT_EQ(copy, hundred);
}

}  // namespace
}  // namespace tavrin
