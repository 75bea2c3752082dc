#include "outside/dotvane/block_correlation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tavrin::fiducial {

namespace {

// Block positions run in fixed point, 1/65536 of a block; the bilinear weights in
// 1/256. Integer arithmetic keeps the loop short, and the identity lands exactly on
// B's block centres, so an extract correlates with itself at exactly 1.
constexpr int kFrac = 16;
constexpr std::int64_t kOne = std::int64_t(1) << kFrac;


std::int64_t fixed(double v) { return std::llround(v * double(kOne)); }

// Narrows the steps k in [k_lo, k_hi] to those where lo <= p0 + k * d <= hi.
void narrow(int& k_lo, int& k_hi, std::int64_t p0, std::int64_t d, std::int64_t lo, std::int64_t hi) {
    if (d == 0) {
        if (p0 < lo || p0 > hi) k_hi = k_lo - 1;
        return;
    }
    auto floor_div = [](std::int64_t num, std::int64_t den) {
        std::int64_t q = num / den;
        if ((num % den != 0) && ((num < 0) != (den < 0))) --q;
        return q;
    };
    auto ceil_div = [&](std::int64_t num, std::int64_t den) { return -floor_div(-num, den); };
    std::int64_t first, last;
    if (d > 0) {
        first = ceil_div(lo - p0, d);
        last = floor_div(hi - p0, d);
    } else {
        first = ceil_div(p0 - hi, -d);
        last = floor_div(p0 - lo, -d);
    }
    k_lo = int(std::max<std::int64_t>(k_lo, first));
    k_hi = int(std::min<std::int64_t>(k_hi, last));
}

}  // namespace

BlockCorrelation block_correlation(const ExtractView& a, const ExtractView& b, const Similarity& t, int stride) {
    stride = std::clamp(stride, 1, 8);
    BlockCorrelation out;
    // Block a covers rows 4a-3..4a, centred on row 4a-1.5, so a position p lies at block
    // coordinate (p + 1.5) / 4. In block coordinates the transform is affine:
    // B's coordinate of A's block (i, j) = origin + i * step_i + j * step_j.
    const Point origin = (t.apply(Point(-1.5, -1.5)) + Point(1.5, 1.5)) / 4.0;
    const Point step_i = t.m;                // one block row further in A
    const Point step_j = mul(t.m, Point(0, 1));  // one block column further in A
    const std::int64_t di_r = fixed(stride * step_i.real()), di_c = fixed(stride * step_i.imag());
    // From the first block centre of B to just short of the last, so that the block
    // after the one below is always there for the interpolation.
    constexpr std::int64_t lo = kOne, hi = kBlockSide * kOne - 1;

    std::int64_t sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    int n = 0;
    const Long* bm = b.block_means;
    // Block columns outer, rows inner: both arguments hold a block column contiguously.
    for (int j = 1; j <= kBlockSide; j += stride) {
        const Point start = origin + step_i + double(j) * step_j;
        const std::int64_t pr0 = fixed(start.real()), pc0 = fixed(start.imag());
        // The rows of this column whose image lies on B.
        int k_lo = 0, k_hi = (kBlockSide - 1) / stride;
        narrow(k_lo, k_hi, pr0, di_r, lo, hi);
        narrow(k_lo, k_hi, pc0, di_c, lo, hi);
        std::int64_t pr = pr0 + k_lo * di_r, pc = pc0 + k_lo * di_c;
        const Long* a_col = a.block_means + kBlockSide * (j - 1);
        for (int k = k_lo; k <= k_hi; ++k, pr += di_r, pc += di_c) {
            const std::int64_t a0 = pr >> kFrac, b0 = pc >> kFrac;
            const std::int32_t wa = std::int32_t(pr >> (kFrac - 8)) & 255, wb = std::int32_t(pc >> (kFrac - 8)) & 255;
            const Long* q = bm + (a0 - 1) + kBlockSide * (b0 - 1);
            const std::uint32_t x = std::uint32_t(a_col[k * stride]);
            const std::uint32_t v00 = std::uint32_t(q[0]), v10 = std::uint32_t(q[1]), v01 = std::uint32_t(q[kBlockSide]),
                                v11 = std::uint32_t(q[kBlockSide + 1]);
            // Branch-free: masks are scattered, so a block that does not count adds zeros.
            // Open values are below 255 (as unsigned, negative ones are not), so one
            // comparison of the largest of the five tells whether all are open.
            const bool counts = std::max(std::max(std::max(x, v00), std::max(v10, v01)), v11) < std::uint32_t(kMaskedBlock);
            // Bilinear in 1/65536: at most 254 * 65536, within 32 bits.
            const std::int32_t yi = (256 - wa) * ((256 - wb) * std::int32_t(v00) + wb * std::int32_t(v01)) +
                                    wa * ((256 - wb) * std::int32_t(v10) + wb * std::int32_t(v11));
            const std::int64_t y = counts ? yi : 0;
            const std::int64_t xv = counts ? std::int64_t(x) : 0;
            sx += xv;
            sy += y;
            sxx += xv * xv;
            syy += y * y;
            sxy += xv * y;
            n += int(counts);
        }
    }
    out.pairs = n;
    if (n < kMinBlockPairs / (stride * stride)) return out;
    const double vx = double(sxx) - double(sx) * double(sx) / n;
    const double vy = double(syy) - double(sy) * double(sy) / n;
    // Flat blocks on either side carry no pattern: nothing to compare.
    if (vx <= 1e-9 * n || vy <= 1e-9 * n) return out;
    const double r = (double(sxy) - double(sx) * double(sy) / n) / std::sqrt(vx * vy);
    out.r = std::clamp(r, -0.999999, 1.0);
    out.valid = true;
    return out;
}

}  // namespace tavrin::fiducial
