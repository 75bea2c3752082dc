#include "outside/dotvane/shift_correlation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "outside/dotvane/block_spectrum.h"

namespace tavrin::fiducial {

namespace {

constexpr int kN = kBlockSide;
constexpr double kCentre = (kN - 1) / 2.0;  // block coordinate of the grid centre, from 0
static_assert((kN & (kN - 1)) == 0);

constexpr int kFrame = 12;  // zeros around a copy of A, wider than any turn and zoom within the limits reaches
constexpr int kFramedSide = kN + 2 * kFrame;

// Work arrays of one thread.
struct Work {
    std::array<float, kFramedSide * kFramedSide> framed{};  // the frame stays zero
    std::uint64_t framed_serial = 0;  // of A's spectrum, whose mean-free blocks are framed
    FftwArray<float> a{kBlockMeans};
    FftwArray<float> turned{kBlockMeans};
    FftwArray<fftwf_complex> fa{kSpectrumBins};
    NearCorrelation near;
};

// A mean-free copy of A's blocks inside a frame of zeros, so that the turn and zoom
// below needs no bounds tests.
void frame(const Long* means, float* scratch, std::array<float, kFramedSide * kFramedSide>& framed) {
    constexpr int kSide = kFramedSide;
    mean_free_blocks(means, scratch);
    for (int col = 0; col < kN; ++col)
        std::copy(scratch + kN * col, scratch + kN * (col + 1), framed.begin() + (kFrame + (col + kFrame) * kSide));
}

// A carried by a turn and zoom `m` about the grid centre: out(p) = in(c + (p - c) / m),
// bilinear, zero off the grid, read from its framed copy. Returns the sum of squares.
double turn_and_zoom(const std::array<float, kFramedSide * kFramedSide>& framed, Point m, float* out) {
    constexpr int kSide = kFramedSide;
    const Point inv = quotient(Point(1, 0), m);
    double ss = 0;
    for (int col = 0; col < kN; ++col) {
        Point q = Point(kCentre + kFrame, kCentre + kFrame) + mul(inv, Point(-kCentre, col - kCentre));
        for (int row = 0; row < kN; ++row, q += inv) {
            const double qr = std::clamp(q.real(), 0.0, double(kSide - 2)), qc = std::clamp(q.imag(), 0.0, double(kSide - 2));
            const int r0 = int(qr), c0 = int(qc);
            const float fr = float(qr - r0), fc = float(qc - c0);
            const float* p = framed.data() + r0 + kSide * c0;
            const float v = (1 - fc) * ((1 - fr) * p[0] + fr * p[1]) + fc * ((1 - fr) * p[kSide] + fr * p[kSide + 1]);
            out[row + kN * col] = v;
            ss += double(v) * v;
        }
    }
    return ss;
}

int wrap(int s) { return s & (kN - 1); }

// The vertex of a parabola through three samples, as an offset from the middle one.
double parabola_offset(double left, double mid, double right) {
    const double curve = left - 2 * mid + right;
    if (curve >= 0) return 0;
    return std::clamp(0.5 * (left - right) / curve, -0.5, 0.5);
}

// Blocks of shift the cross-correlation is read within: `reach` and one more, for the
// neighbours of a peak at the edge.
int rows_read(double reach) { return std::min(int(std::ceil(reach)) + 1, kN / 2 - 1); }

// The strongest local peaks (up to `want`, at most 2) of the cross-correlation `c`
// (NearCorrelation's layout, read to rows_read(reach)) within `reach` blocks of no
// shift, as transforms with turn and zoom `m`, appended to `out` when within the limits.
void add_peaks(const float* c, double norm, double reach, Point m, const AlignmentLimits& limits, int want,
               BlockProposals& out) {
    // The inverse is unnormalised; dividing by the size and the norms makes a shift that
    // matched perfectly over the whole grid score 1.
    const double scale = 1.0 / (double(kBlockMeans) * norm);
    const int rows = rows_read(reach);
    auto raw = [&](int s_row, int s_col) { return c[wrap(s_row) + kN * (s_col + rows)]; };
    auto at = [&](int s_row, int s_col) { return double(raw(s_row, s_col)) * scale; };
    // Floats a bit apart stay apart, in the same order, when multiplied in double by a
    // positive scale far from overflow and underflow: the peak tests read the floats
    // themselves, and decide as the scaled values would.
    const bool plain_order = scale >= 1e-200 && scale <= 1e200;
    std::array<BlockProposal, 2> found{};
    want = std::min(want, int(found.size()));
    int n = 0;
    const int r = rows - 1;
    for (int sr = -r; sr <= r; ++sr)
        for (int sc = -r; sc <= r; ++sc) {
            if (double(sr) * sr + double(sc) * sc > reach * reach) continue;
            bool peak;
            if (plain_order) {
                const float u = raw(sr, sc);
                peak = u > 0;
                for (int i = -1; i <= 1 && peak; ++i)
                    for (int j = -1; j <= 1 && peak; ++j)
                        if ((i || j) && raw(sr + i, sc + j) >= u) peak = false;
            } else {
                const double u = at(sr, sc);
                peak = u > 0;
                for (int i = -1; i <= 1 && peak; ++i)
                    for (int j = -1; j <= 1 && peak; ++j)
                        if ((i || j) && at(sr + i, sc + j) >= u) peak = false;
            }
            if (!peak) continue;
            const double v = at(sr, sc);
            int slot = n;
            while (slot > 0 && found[size_t(slot - 1)].strength < v) --slot;
            if (slot >= want) continue;
            for (int k = std::min(n, want - 1); k > slot; --k) found[size_t(k)] = found[size_t(k - 1)];
            const double dr = parabola_offset(at(sr - 1, sc), v, at(sr + 1, sc));
            const double dc = parabola_offset(at(sr, sc - 1), v, at(sr, sc + 1));
            found[size_t(slot)] = {Similarity{m, Point(4.0 * (sr + dr), 4.0 * (sc + dc))}, v};
            n = std::min(n + 1, want);
        }
    for (int i = 0; i < n && out.count < kBlockProposals; ++i)
        if (within_limits(found[size_t(i)].transform, limits)) out.best[size_t(out.count++)] = found[size_t(i)];
}

}  // namespace

BlockProposals block_proposals(const ExtractView& a, const ExtractView& b, const AlignmentLimits& limits) {
    BlockProposals out;
    thread_local Work work;
    const BlockSpectrum sa = block_spectrum(a.block_means);
    const BlockSpectrum sb = block_spectrum(b.block_means);
    if (sa.sum_squares <= 0 || sb.sum_squares <= 0) return out;
    const double reach = std::clamp(limits.max_shift / 4.0, 0.0, kN / 2.0 - 2);  // in blocks
    add_peaks(work.near.run(sa.spectrum, sb.spectrum, rows_read(reach)), std::sqrt(sa.sum_squares * sb.sum_squares), reach, Point(1, 0), limits, 2, out);

    // Turn and zoom from the spectra, when both have a clear direction.
    constexpr double kMinCoherence = 0.3;
    constexpr double kWorthTurning = 0.015;  // |m - 1| below this: the plain shifts cover it
    const Direction& da = sa.direction;
    const Direction& db = sb.direction;
    if (da.coherence < kMinCoherence || db.coherence < kMinCoherence || db.frequency <= 0) return out;
    double turn = db.angle - da.angle;  // directions are modulo a half turn
    if (turn > std::numbers::pi / 2) turn -= std::numbers::pi;
    if (turn <= -std::numbers::pi / 2) turn += std::numbers::pi;
    const Point m = std::polar(da.frequency / db.frequency, turn);
    if (!within_limits(Similarity{m, Point(0, 0)}, limits) || std::abs(m - Point(1, 0)) < kWorthTurning) return out;
    // A batch turns one A towards many B.
    if (work.framed_serial != sa.serial) {
        frame(a.block_means, work.a.get(), work.framed);
        work.framed_serial = sa.serial;
    }
    const double ss_turned = turn_and_zoom(work.framed, m, work.turned.get());
    if (ss_turned <= 0) return out;
    fftwf_execute_dft_r2c(spectrum_plans().forward, work.turned.get(), work.fa.get());
    add_peaks(work.near.run(work.fa.get(), sb.spectrum, rows_read(reach)), std::sqrt(ss_turned * sb.sum_squares), reach, m, limits, 1, out);
    return out;
}

}  // namespace tavrin::fiducial
