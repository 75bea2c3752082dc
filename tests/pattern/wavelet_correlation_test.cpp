/*
 * Tests correlate_with_wavelets. It filters the extract's spectrum with every slot of a bank and
 * merges the slot responses into a 0..254 response map. In extreme mode it keeps a per-cell
 * extreme and rescales the interior inside a zero frame. In summed mode it adds radii one after
 * another, stops at the first radius that flattens the map, and takes that radius back. The
 * fixture transforms one random extract once, with distance 100 and a zero mask everywhere. Spike
 * kernels make each slot's response an exact shifted and scaled copy of the extract, so the
 * expected maps can be written out directly. rescale_response and response_statistics are also
 * checked on degenerate maps.
 */
#include "pattern/wavelet_correlation.h"

#include <gtest/gtest.h>
#include <cmath>
#include "pattern/fourier_filter.h"
#include "pattern_test_support.h"

namespace tavrin {
namespace {

using testing::random_grid;
using testing::test_fft;
using testing::wrap;

// A kernel that is one spike of the given height at cell (129 + di, 129 + dj): the
// correlation then reads the extract shifted by (di, dj), times height / (256 r²).
Grid<float> spike(int di, int dj, float height) {
    Grid<float> k(kGridSize, kGridSize);
    k(129 + di, 129 + dj) = height;
    return k;
}

struct Fixture {
    Grid<double> extract = random_grid(11);
    RealSpectrum spectrum;
    Grid<float> distance{kGridSize, kGridSize, 100.0f};
    Grid<Integer> mask{kGridSize, kGridSize, 0};
    Grid<float> map;
    Fixture() { fft_extract(test_fft(), extract, spectrum); }
    CorrelationResult run(const WaveletBank& bank, CorrelationOptions o) {
        return correlate_with_wavelets(test_fft(), bank, spectrum, distance, mask, o, map);
    }
};

TEST(SlotResponse, SpikeKernelShiftsAndScales) {
    Fixture f;
    WaveletBank bank;
    const int r = 3, di = 2, dj = -5;
    // height / (256 r²) = 256·9·0.5 / (256·9) = 0.5.
    bank.add(test_fft(), spike(di, dj, 256.0f * 9 * 0.5f), r, true, 0);  // response = extract / 2
    Grid<float> out;
    slot_response(test_fft(), bank.slot(1), f.spectrum, out);
    for (int i = 1; i <= kGridSize; i += 3)
        for (int j = 1; j <= kGridSize; j += 5)
            ASSERT_NEAR(out(i, j), f.extract(wrap(i + di), wrap(j + dj)) / 2, 1e-3) << i << "," << j;
}

TEST(Correlation, SpikeThroughTheWholeExtremeModeRescalesInteriorOverZeroFrame) {
    Fixture f;
    WaveletBank bank;
    // With r = 2 and height 256·4 the factor is 1, so the response is the extract shifted by (1,
    // 1).
    bank.add(test_fft(), spike(1, 1, 256.0f * 4), 2, true, 0);
    const CorrelationResult r = f.run(bank, {.sum_correl = false, .black = false, .border_width = 12});
    double top = 0;
    // top is the largest shifted value inside the border. The zero frame sets the minimum to 0, so
    // each interior cell becomes value / top · 254.
    for (int i = 13; i <= 244; ++i)
        for (int j = 13; j <= 244; ++j) top = std::max(top, f.extract(i + 1, j + 1));
    for (int i = 1; i <= kGridSize; ++i)
        for (int j = 1; j <= kGridSize; ++j) {
            const bool interior = i >= 13 && i <= 244 && j >= 13 && j <= 244;
            const double want = interior ? f.extract(i + 1, j + 1) / top * 254.0 : 0.0;
            ASSERT_NEAR(f.map(i, j), want, 1e-3) << i << "," << j;
        }
    EXPECT_EQ(r.slots_walked, 1);
    EXPECT_GT(r.stats.sd, 0.0);
}

TEST(Correlation, BlackExtremeModeKeepsPlusOneWhereNothingRespondsBelow) {
    Fixture f;
    WaveletBank bank;
    bank.add(test_fft(), spike(0, 0, 256.0f / 100), 1, true, 0);  // response = extract / 100: 0.01..2.54
    f.run(bank, {.sum_correl = false, .black = true, .border_width = 12});
    for (int i = 1; i <= kGridSize; ++i)
        for (int j = 1; j <= kGridSize; ++j) {
            const bool interior = i >= 13 && i <= 244 && j >= 13 && j <= 244;
            const double s = f.extract(i, j) / 100;
            // Black mode keeps the smaller of the response and a starting +1. An extract of 50
            // gives 0.5, which maps to 127. An extract of 150 gives 1.5, which is held at 1 and
            // maps to 254.
            const double want = !interior ? 0.0 : (s < 1 ? s * 254 : 254.0);  // min 0 (frame), max +1
            ASSERT_NEAR(f.map(i, j), want, 1e-3) << i << "," << j;
        }
}

TEST(Correlation, SummedModeStopsAtTheRadiusThatSmoothsAndTakesItsSlotBack) {
    // Radius 1 adds the extract; radius 2 subtracts it again (flattening the map), so the
    // walk ends there and the map is what radius 1 left. Adding instead keeps going.
    Fixture f;
    WaveletBank one, smoothing, roughening;
    one.add(test_fft(), spike(0, 0, 256.0f), 1, true, 0);
    for (WaveletBank* b : {&smoothing, &roughening}) b->add(test_fft(), spike(0, 0, 256.0f), 1, true, 0);
    // Radius 1 contributes +1 times the extract. Radius 2 contributes -1 times in smoothing and +1
    // times in roughening, and radius 3 contributes +1 times in both.
    smoothing.add(test_fft(), spike(0, 0, -256.0f * 4), 2, true, 0);
    roughening.add(test_fft(), spike(0, 0, 256.0f * 4), 2, true, 0);
    for (WaveletBank* b : {&smoothing, &roughening}) b->add(test_fft(), spike(0, 0, 256.0f * 9), 3, true, 0);

    const CorrelationOptions summed{.sum_correl = true, .black = false, .border_width = 12};
    f.run(one, summed);
    const Grid<float> after_first = f.map;

    const CorrelationResult s = f.run(smoothing, summed);
    EXPECT_TRUE(s.stopped_early);
    EXPECT_EQ(s.radii_walked, 2);
    EXPECT_EQ(s.slots_walked, 2);
    // The map after the rejected radius 2 must equal the map left by radius 1 alone.
    for (size_t k = 0; k < f.map.size(); ++k) ASSERT_NEAR(f.map.data()[k], after_first.data()[k], 1e-3);

    const CorrelationResult r = f.run(roughening, summed);
    EXPECT_FALSE(r.stopped_early);
    EXPECT_EQ(r.radii_walked, 3);
}

TEST(Correlation, SummedModeLeavesOutNearEdgeMaskedAndOutsideCells) {
    Fixture f;
    WaveletBank bank;
    bank.add(test_fft(), spike(0, 0, 256.0f), 1, true, 0);
    // With r = 1, a distance of √2 is not greater than r·√2, so the cell is left out. A distance
    // of 1.5 is greater, so that cell receives a response.
    f.distance(50, 50) = float(std::sqrt(2.0));  // not greater than r·√2
    f.distance(51, 50) = 1.5f;                    // greater: receives
    f.mask(60, 60) = -1;
    f.run(bank, {.sum_correl = true, .black = false, .border_width = 12});
    // Whatever value the cell at (1, 1) ends up with is used as the mark of a cell that received
    // nothing.
    const float nothing = f.map(1, 1);  // row 1 lies outside rows 2..255
    EXPECT_EQ(f.map(50, 50), nothing);
    EXPECT_EQ(f.map(60, 60), nothing);
    EXPECT_EQ(f.map(256, 128), nothing);
    EXPECT_NE(f.map(51, 50), nothing);
    EXPECT_NE(f.map(2, 2), nothing);
}

TEST(Correlation, DotBankWithSeveralAnglesReadsOneBuiltSlotPerRadius) {
    Fixture f;
    WaveletBank dots;
    // Radii 3, 5 and 7 give three slots. Dot slots have no angle, so each radius is walked once.
    calc_dot_wavelet(test_fft(), dots, 3, 7, 2);
    const CorrelationResult r = f.run(dots, {.sum_correl = false, .black = true, .border_width = 12});
    EXPECT_EQ(r.slots_walked, 3);
    EXPECT_EQ(r.radii_walked, 3);
}

TEST(ResponseRescale, MaximumIsExactly254AndStatisticsSkipIt) {
    Grid<float> map(kGridSize, kGridSize, 1.0f);
    map(5, 5) = 3.0f;
    map(6, 6) = 3.0f;
    map(7, 7) = 2.0f;
    // The minimum 1 maps to 0 and the maximum 3 to 254, so the cell at 2 becomes (2 - 1) / 2 · 254
    // = 127.
    rescale_response(map);
    EXPECT_EQ(map(5, 5), 254.0f);
    EXPECT_EQ(map(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(map(7, 7), 127.0f);
    const ResponseStats s = response_statistics(map);
    // The two cells at 254 are left out, which leaves 65536 - 2 = 65534 cells. Only one of them,
    // the cell at 127, is nonzero.
    const double n = 65534;
    EXPECT_NEAR(s.mean, 127.0 / n, 1e-9);
    EXPECT_NEAR(s.sd, std::sqrt((127.0 * 127.0 - 127.0 * 127.0 / n) / (n - 1)), 1e-9);
}

TEST(ResponseRescale, DegenerateMapsGiveZerosNotNaN) {
    Grid<float> flat(kGridSize, kGridSize, 7.5f);
    // When maximum equals minimum every cell becomes 0 instead of 0/0.
    rescale_response(flat);
    for (float v : flat) ASSERT_EQ(v, 0.0f);
    const ResponseStats s = response_statistics(flat);
    EXPECT_EQ(s.mean, 0.0);
    EXPECT_EQ(s.sd, 0.0);

    Grid<float> all_top(kGridSize, kGridSize, 254.0f);
    // Every cell sits at 254 and is skipped, so no cell is counted and both results are 0.
    const ResponseStats none = response_statistics(all_top);
    EXPECT_EQ(none.mean, 0.0);
    EXPECT_EQ(none.sd, 0.0);
    all_top(3, 3) = 10.0f;  // one cell: a mean but no deviation
    const ResponseStats one = response_statistics(all_top);
    // With n = 1 the n - 1 divisor is zero, so sd is reported as 0.
    EXPECT_EQ(one.mean, 10.0);
    EXPECT_EQ(one.sd, 0.0);
}

TEST(Correlation, EmptyBankIsAnError) {
    Fixture f;
    EXPECT_THROW(f.run(WaveletBank{}, {}), FilterBankError);
}

}  // namespace
}  // namespace tavrin
