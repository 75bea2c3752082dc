/*
 * Gathers weighted votes for the shift between two extracts on a square table of bins and picks
 * the strongest separate peaks. The constructor sizes the table from the window and the bin width,
 * and add shares each vote among four cells. peaks sums every interior 3 x 3 block and takes the
 * fullest, skipping any block within two bins of one already taken.
 */
#include "shift_votes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavrin::rankmill {

ShiftVotes::ShiftVotes(double window, double bin_width) : bin(bin_width), reach(window) {
    // For window 10 and bin 2, side is 10 + 3 = 13. The spare cells give the offset of 1 used in
    // add and the border that the 3 x 3 blocks read.
    side = int(std::ceil(2 * window / bin_width)) + 3;
    cells.assign(std::size_t(side) * std::size_t(side), 0.0);
}

void ShiftVotes::add(double dr, double dc, double w) {
    // A shift of -reach lands at index 1, so row and column 0 stay as a border below the window.
    const double u = (dr + reach) / bin + 1, v = (dc + reach) / bin + 1;
    // !(u >= 0) also drops NaN. Keeping u at most side - 2 keeps r + 1 on the table.
    if (!(u >= 0) || !(v >= 0) || u > side - 2 || v > side - 2) return;
    const int r = int(u), c = int(v);
    const double fu = u - r, fv = v - c;
    at(r, c) += w * (1 - fu) * (1 - fv);
    at(r + 1, c) += w * fu * (1 - fv);
    at(r, c + 1) += w * (1 - fu) * fv;
    at(r + 1, c + 1) += w * fu * fv;
}

std::vector<std::pair<double, std::complex<double>>> ShiftVotes::peaks(std::size_t want, bool quick) {
    using Block = std::pair<double, std::pair<int, int>>;
    thread_local std::vector<Block> block;
    block.clear();
    // Skips the outer ring so each block's neighbours stay on the table.
    for (int r = 1; r + 1 < side; ++r)
        for (int c = 1; c + 1 < side; ++c) {
            double sum = 0;
            for (int q = -1; q <= 1; ++q)
                for (int p = -1; p <= 1; ++p) sum += at(r + q, c + p);
            if (sum > 0) block.push_back({sum, {r, c}});
        }
    std::vector<std::pair<double, std::complex<double>>> out;
    std::vector<std::pair<int, int>> used;
    // Takes the next block in order of sum; true once `want` are taken.
    auto take = [&](const Block& b) {
        const auto& [sum, rc] = b;
        for (const auto& u : used)
            if (std::abs(u.first - rc.first) <= 2 && std::abs(u.second - rc.second) <= 2) return false;
        used.push_back(rc);
        // Reverses add's mapping: the block centre (r, c) becomes a shift, with the column as the
        // real part and the row as the imaginary part.
        out.push_back({sum, std::complex<double>((rc.second - 1) * bin - reach, (rc.first - 1) * bin - reach)});
        return out.size() == want;
    };
    // The fullest few in order, when their sums differ from each other and from all
    // the rest: they are then what any sort puts first.
    constexpr std::size_t kFew = 32;
    // Needs more than 64 blocks so that top holds kFew + 1 entries and more.
    if (quick && want > 0 && block.size() > 2 * kFew) {
        thread_local std::vector<std::pair<double, std::size_t>> top;
        top.resize(block.size());
        for (std::size_t k = 0; k < block.size(); ++k) top[k] = {block[k].first, k};
        const auto fuller = [](const auto& x, const auto& y) { return x.first > y.first; };
        std::nth_element(top.begin(), top.begin() + kFew, top.end(), fuller);
        std::sort(top.begin(), top.begin() + kFew, fuller);
        bool apart = true;
        // At k = 31 this compares with top[32], which nth_element leaves no smaller than any later
        // entry. Strict order therefore means the first 32 are all different and all fuller than
        // the rest.
        for (std::size_t k = 0; k < kFew; ++k) apart = apart && top[k].first > top[k + 1].first;
        if (apart) {
            for (std::size_t k = 0; k < kFew; ++k)
                if (take(block[top[k].second])) return out;
            // If the fullest 32 give fewer than `want` peaks, the selection starts again over the
            // fully sorted list.
            out.clear();
            used.clear();
        }
    }
    std::sort(block.begin(), block.end(), [](const Block& x, const Block& y) { return x.first > y.first; });
    for (const Block& b : block)
        if (take(b)) break;
    return out;
}

}  // namespace tavrin::rankmill
