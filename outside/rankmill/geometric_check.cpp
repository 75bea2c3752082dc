#include "geometric_check.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include "reach_mask.h"
#include "shift_votes.h"

namespace tavrin::rankmill {

namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kRefineRounds = 6;
constexpr double kFirstWidening = 3;
// The fullest few shift bins are tried; more rarely change the outcome.
constexpr size_t kPeaksTried = 3;

double wrap_angle(double a) {  // to [-pi, pi)
    a = std::fmod(a + std::numbers::pi, kTwoPi);
    if (a < 0) a += kTwoPi;
    return a - std::numbers::pi;
}

Complex point(const KeyList& k, int i) { return {k.col[size_t(i)], k.row[size_t(i)]}; }

}  // namespace

bool fit_similarity(const KeyList& a, const KeyList& b, const std::vector<Tentative>& matches,
                    const std::vector<int>& use, Similarity& out) {
    if (use.size() < 2) return false;
    Complex ma, mb;
    for (int k : use) {
        ma += point(a, matches[size_t(k)].i);
        mb += point(b, matches[size_t(k)].j);
    }
    ma /= double(use.size());
    mb /= double(use.size());
    Complex num;
    double den = 0;
    for (int k : use) {
        const Complex da = point(a, matches[size_t(k)].i) - ma, db = point(b, matches[size_t(k)].j) - mb;
        num += std::conj(da) * db;
        den += std::norm(da);
    }
    if (!(den > 1e-9)) return false;
    const Complex g = num / den;
    const Complex t = mb - g * ma;
    out = Similarity{g.real(), g.imag(), t.real(), t.imag()};
    return std::isfinite(out.a_re) && std::isfinite(out.a_im) && std::isfinite(out.t_re) && std::isfinite(out.t_im);
}

namespace {

// p_B = A p_A + t with points as (column, row). Sightings of one flank differ by more
// than a similarity: each picture's box is stretched to a square, so the two axes
// zoom apart, and pose adds a little shear.
struct Affine {
    double a00 = 1, a01 = 0, a10 = 0, a11 = 1, t0 = 0, t1 = 0;

    Complex apply(Complex p) const {
        return {a00 * p.real() + a01 * p.imag() + t0, a10 * p.real() + a11 * p.imag() + t1};
    }
    // Turn and zoom of the nearest similarity, for comparing with each match's own.
    double turn() const { return std::atan2(a10 - a01, a00 + a11); }
    double log2_zoom() const { return 0.5 * std::log2(std::abs(a00 * a11 - a01 * a10)); }
    // Largest turn and axis zoom (octaves) of the map, from its singular values.
    bool near_identity(double tol) const {
        const double e = (a00 + a11) / 2, f = (a00 - a11) / 2, g = (a10 + a01) / 2, h = (a10 - a01) / 2;
        const double q = std::hypot(e, h), r = std::hypot(f, g);
        const double s1 = q + r, s2 = std::abs(q - r);
        if (!(s2 > 0)) return false;
        return std::abs(turn()) <= tol && std::abs(std::log2(s1)) <= tol && std::abs(std::log2(s2)) <= tol;
    }
};

Affine as_affine(const Similarity& s) { return {s.a_re, -s.a_im, s.a_im, s.a_re, s.t_re, s.t_im}; }

// Enough agreeing matches to fit all six terms without the fit following noise.
constexpr size_t kAffineMinMatches = 8;

// Least-squares affine map through the listed matches; false when the points of A lie
// on a line.
bool fit_affine(const KeyList& a, const KeyList& b, const std::vector<Tentative>& matches, const std::vector<int>& use,
                Affine& out) {
    if (use.size() < 3) return false;
    Complex ma, mb;
    for (int k : use) {
        ma += point(a, matches[size_t(k)].i);
        mb += point(b, matches[size_t(k)].j);
    }
    ma /= double(use.size());
    mb /= double(use.size());
    double sxx = 0, sxy = 0, syy = 0, ux = 0, uy = 0, vx = 0, vy = 0;
    for (int k : use) {
        const Complex da = point(a, matches[size_t(k)].i) - ma, db = point(b, matches[size_t(k)].j) - mb;
        sxx += da.real() * da.real(), sxy += da.real() * da.imag(), syy += da.imag() * da.imag();
        ux += db.real() * da.real(), uy += db.real() * da.imag();
        vx += db.imag() * da.real(), vy += db.imag() * da.imag();
    }
    const double det = sxx * syy - sxy * sxy;
    if (!(det > 1e-6 * (sxx + syy) * (sxx + syy)) || !(det > 1e-9)) return false;
    Affine f;
    f.a00 = (ux * syy - uy * sxy) / det;
    f.a01 = (uy * sxx - ux * sxy) / det;
    f.a10 = (vx * syy - vy * sxy) / det;
    f.a11 = (vy * sxx - vx * sxy) / det;
    f.t0 = mb.real() - f.a00 * ma.real() - f.a01 * ma.imag();
    f.t1 = mb.imag() - f.a10 * ma.real() - f.a11 * ma.imag();
    for (double v : {f.a00, f.a01, f.a10, f.a11, f.t0, f.t1})
        if (!std::isfinite(v)) return false;
    out = f;
    return true;
}

// Each match's two points, turn and zoom (B's less A's), one array each.
struct Pairs {
    std::vector<double> from_col, from_row, to_col, to_row, turn, zoom;

    void fill(const KeyList& a, const KeyList& b, const std::vector<Tentative>& matches) {
        const size_t n = matches.size();
        for (auto* v : {&from_col, &from_row, &to_col, &to_row, &turn, &zoom}) v->resize(n);
        for (size_t m = 0; m < n; ++m) {
            const size_t i = size_t(matches[m].i), j = size_t(matches[m].j);
            from_col[m] = a.col[i];
            from_row[m] = a.row[i];
            to_col[m] = b.col[j];
            to_row[m] = b.row[j];
            turn[m] = b.orientation[j] - a.orientation[i];
            zoom[m] = b.log2_scale[j] - a.log2_scale[i];
        }
    }
    Complex from(size_t m) const { return {from_col[m], from_row[m]}; }
    Complex to(size_t m) const { return {to_col[m], to_row[m]}; }
    // The matches that `fit` carries to within `reach` of their partners.
    void reached(const Affine& fit, double reach, std::vector<std::uint64_t>& bits) const {
        within_reach(from_col.data(), from_row.data(), to_col.data(), to_row.data(), from_col.size(),
                     AffineTerms{fit.a00, fit.a01, fit.a10, fit.a11, fit.t0, fit.t1}, reach * reach, bits);
    }
};

// Calls f(m) for every bit m set, lowest first.
template <class F>
void for_each_bit(const std::vector<std::uint64_t>& bits, F f) {
    for (size_t w = 0; w < bits.size(); ++w)
        for (std::uint64_t b = bits[w]; b != 0; b &= b - 1) f(w * 64 + size_t(__builtin_ctzll(b)));
}

}  // namespace

Verified verify_matches(const KeyList& a, const KeyList& b, const std::vector<Tentative>& matches,
                        const VoteParams& params) {
    Verified best;
    if (matches.empty()) return best;
    const double window = kNeighbourhoodBins * std::max(params.row_bin, params.col_bin);
    const double bin = std::min(params.row_bin, params.col_bin) / kShiftBinsPerBin;
    const double tolerance = kResidualBins * bin;
    const double turn_tolerance = kTwoPi / params.orient_bins / 2;
    const double zoom_tolerance = kZoomShare * params.scale_bin;

    ShiftVotes votes(window, bin);
    for (const Tentative& m : matches)
        votes.add(b.row[size_t(m.j)] - a.row[size_t(m.i)], b.col[size_t(m.j)] - a.col[size_t(m.i)], m.weight);

    // What the rounds read of every match, side by side: they walk all matches many
    // times.
    thread_local Pairs at;
    at.fill(a, b, matches);

    std::vector<char> taken_a(size_t(a.count)), taken_b(size_t(b.count));
    thread_local std::vector<std::uint64_t> near;  // the matches within reach
    for (const auto& [sum, shift] : votes.peaks(kPeaksTried)) {
        if (sum < kMinInliers * 0.25) break;
        Affine fit{1, 0, 0, 1, shift.real(), shift.imag()};
        std::vector<int> agree, use;
        std::vector<double> residual;
        double weight = 0;
        // The seed's turn and zoom: those the key points near the peak's shift agree on
        // (a shift alone says nothing of them).
        double seed_cos = 0, seed_sin = 0, seed_zoom = 0, seed_n = 0;
        at.reached(fit, kFirstWidening * tolerance, near);
        for_each_bit(near, [&](size_t m) {
            const double d = at.turn[m], w = matches[m].weight;
            seed_cos += w * std::cos(d), seed_sin += w * std::sin(d);
            seed_zoom += w * at.zoom[m];
            seed_n += w;
        });
        if (!(seed_n > 0)) continue;
        for (int round = 0; round < kRefineRounds; ++round) {
            const double turn = round == 0 ? std::atan2(seed_sin, seed_cos) : fit.turn();
            const double zoom = round == 0 ? seed_zoom / seed_n : fit.log2_zoom();
            // The first rounds take matches further off, so that the fit can follow
            // a stretch that a shift alone leaves far out at the picture's edges.
            const double widen = std::max(1.0, kFirstWidening - round);
            const double reach = widen * tolerance;
            agree.clear();
            residual.clear();
            weight = 0;
            std::fill(taken_a.begin(), taken_a.end(), 0);
            std::fill(taken_b.begin(), taken_b.end(), 0);  // each key point agrees once
            at.reached(fit, reach, near);
            for_each_bit(near, [&](size_t m) {
                const Tentative& x = matches[m];
                if (taken_a[size_t(x.i)] || taken_b[size_t(x.j)]) return;
                // Squared first: std::abs of a complex number is a slow careful hypot.
                const double r = std::sqrt(std::norm(fit.apply(at.from(m)) - at.to(m)));
                if (std::abs(wrap_angle(at.turn[m] - turn)) > turn_tolerance) return;
                if (std::abs(at.zoom[m] - zoom) > zoom_tolerance) return;
                taken_a[size_t(x.i)] = taken_b[size_t(x.j)] = 1;
                agree.push_back(int(m));
                residual.push_back(r);
                weight += x.weight;
            });
            if (agree == use && widen == 1.0) break;
            use = agree;
            Affine next;
            Similarity similar;
            if (use.size() >= kAffineMinMatches && fit_affine(a, b, matches, use, next)) {
                fit = next;
            } else if (fit_similarity(a, b, matches, use, similar)) {
                fit = as_affine(similar);
            } else {
                break;
            }
        }
        if (agree.size() < size_t(kMinInliers) || weight <= best.weight) continue;
        if (!fit.near_identity(params.identity_tol)) continue;
        best.inliers = agree;
        best.residual = residual;
        best.transform = Similarity{(fit.a00 + fit.a11) / 2, (fit.a10 - fit.a01) / 2, fit.t0, fit.t1};
        best.weight = weight;
    }
    return best;
}

}  // namespace tavrin::rankmill
