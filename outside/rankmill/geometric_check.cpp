#include "geometric_check.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

namespace tavrin::rankmill {

namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Only the fullest bins are tried; more rarely change the outcome.
constexpr size_t kMaxClusters = 24;
constexpr int kRefineRounds = 4;

double wrap_angle(double a) {  // to [-pi, pi)
    a = std::fmod(a + std::numbers::pi, kTwoPi);
    if (a < 0) a += kTwoPi;
    return a - std::numbers::pi;
}

Complex point(const KeyList& k, int i) { return {k.col[size_t(i)], k.row[size_t(i)]}; }

// What a single match says about the transform: turn, log2 zoom, translation.
struct Pose {
    bool usable = false;
    double turn = 0, zoom = 0;
    Complex shift;
};

Pose pose_of(const KeyList& a, const KeyList& b, const Tentative& m) {
    Pose p;
    const double sa = a.scale[size_t(m.i)], sb = b.scale[size_t(m.j)];
    if (!(sa > 0) || !(sb > 0) || !std::isfinite(sa) || !std::isfinite(sb)) return p;
    const double oa = a.orientation[size_t(m.i)], ob = b.orientation[size_t(m.j)];
    if (!std::isfinite(oa) || !std::isfinite(ob)) return p;
    const Complex za = point(a, m.i), zb = point(b, m.j);
    if (!std::isfinite(za.real()) || !std::isfinite(za.imag()) || !std::isfinite(zb.real()) ||
        !std::isfinite(zb.imag()))
        return p;
    p.turn = wrap_angle(ob - oa);
    p.zoom = std::log2(sb / sa);
    p.shift = zb - std::polar(sb / sa, p.turn) * za;
    p.usable = true;
    return p;
}

// Bin coordinates in one dimension: the two nearest bins of a continuous position.
void two_bins(double u, std::int64_t out[2]) {
    const double f = std::floor(u - 0.5);
    out[0] = std::int64_t(f);
    out[1] = std::int64_t(f) + 1;
}

std::uint64_t pack(std::int64_t t, std::int64_t s, std::int64_t x, std::int64_t y) {
    auto part = [](std::int64_t v) { return std::uint64_t(std::uint16_t(std::clamp<std::int64_t>(v, -32000, 32000))); };
    return (part(t) << 48) | (part(s) << 32) | (part(x) << 16) | part(y);
}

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

Verified verify_matches(const KeyList& a, const KeyList& b, const std::vector<Tentative>& matches,
                        const VoteParams& params) {
    Verified best;
    std::vector<Pose> poses(matches.size());
    for (size_t m = 0; m < matches.size(); ++m) poses[m] = pose_of(a, b, matches[m]);

    // Votes: each match into the two nearest bins of each of the four dimensions.
    std::vector<std::pair<std::uint64_t, int>> votes;
    votes.reserve(matches.size() * 16);
    const int ob = params.orient_bins;
    for (size_t m = 0; m < matches.size(); ++m) {
        const Pose& p = poses[m];
        if (!p.usable) continue;
        std::int64_t t[2], s[2], x[2], y[2];
        two_bins((p.turn + std::numbers::pi) / kTwoPi * ob, t);
        two_bins(p.zoom / params.scale_bin, s);
        two_bins(p.shift.real() / params.col_bin, x);
        two_bins(p.shift.imag() / params.row_bin, y);
        for (auto tt : t)
            for (auto ss : s)
                for (auto xx : x)
                    for (auto yy : y) votes.emplace_back(pack(((tt % ob) + ob) % ob, ss, xx, yy), int(m));
    }
    std::sort(votes.begin(), votes.end());

    std::vector<std::vector<int>> clusters;
    for (size_t k = 0; k < votes.size();) {
        size_t e = k;
        while (e < votes.size() && votes[e].first == votes[k].first) ++e;
        if (e - k >= size_t(kMinInliers)) {
            std::vector<int> members;
            for (size_t q = k; q < e; ++q) members.push_back(votes[q].second);
            clusters.push_back(std::move(members));
        }
        k = e;
    }
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const auto& x, const auto& y) { return x.size() > y.size(); });
    if (clusters.size() > kMaxClusters) clusters.resize(kMaxClusters);

    const double tolerance = kResidualShare * std::min(params.row_bin, params.col_bin);
    const double turn_tolerance = kTwoPi / ob;
    for (const std::vector<int>& cluster : clusters) {
        std::vector<int> use = cluster;
        Similarity fit;
        std::vector<int> agree;
        std::vector<double> residual;
        for (int round = 0; round < kRefineRounds; ++round) {
            if (!fit_similarity(a, b, matches, use, fit)) break;
            const Complex g(fit.a_re, fit.a_im), t(fit.t_re, fit.t_im);
            const double turn = std::arg(g), zoom = std::log2(std::abs(g));
            agree.clear();
            residual.clear();
            std::vector<char> taken(size_t(b.count), 0);  // each key point of B agrees once
            for (size_t m = 0; m < matches.size(); ++m) {
                const Pose& p = poses[m];
                if (!p.usable || taken[size_t(matches[m].j)]) continue;
                const double r = std::abs(g * point(a, matches[m].i) + t - point(b, matches[m].j));
                if (r > tolerance) continue;
                if (std::abs(wrap_angle(p.turn - turn)) > turn_tolerance) continue;
                if (std::abs(p.zoom - zoom) > params.scale_bin) continue;
                taken[size_t(matches[m].j)] = 1;
                agree.push_back(int(m));
                residual.push_back(r);
            }
            if (agree == use) break;
            use = agree;
        }
        if (agree.size() < size_t(kMinInliers) || agree.size() <= best.inliers.size()) continue;
        const Complex g(fit.a_re, fit.a_im);
        if (std::abs(std::arg(g)) > params.identity_tol || std::abs(std::log2(std::abs(g))) > params.identity_tol)
            continue;
        best.inliers = agree;
        best.residual = residual;
        best.transform = fit;
    }
    return best;
}

}  // namespace tavrin::rankmill
