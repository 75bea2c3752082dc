#include "dot_spots.h"

#include <vector>

namespace tavrin {
namespace {

struct Candidate {
    Single z;
    int row, col;
};

// `dark`: local minima below the threshold, kept in ascending z; otherwise local
// maxima above it, kept in descending z. A new candidate goes behind those of equal z,
// and the list drops its last entry once it would hold 200.
void find_dots(const Grid<Single>& response, double mean, double sd, bool dark, SpotTable& spots,
               const AnalysisArea* area) {
    const int n = response.rows();
    std::vector<Candidate> list;
    list.reserve(kMaxDotCandidates + 1);
    for (int r = 2; r <= n - 1; ++r)
        for (int c = 2; c <= response.cols() - 1; ++c) {
            if (area && !area->usable(r, c)) continue;
            const Single v = response(r, c);
            const double z = (double(v) - mean) / sd;
            if (dark ? !(z < kDotThreshold) : !(z > kDotThreshold)) continue;
            bool extreme = true;
            for (int dr = -1; dr <= 1 && extreme; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const Single q = response(r + dr, c + dc);
                    if (dark ? q < v : q > v) {
                        extreme = false;
                        break;
                    }
                }
            if (!extreme) continue;

            const Single zs = Single(z);
            auto at = list.begin();
            while (at != list.end() && !(dark ? at->z > zs : at->z < zs)) ++at;
            list.insert(at, {zs, r, c});
            if (int(list.size()) > kMaxDotCandidates) list.pop_back();
        }

    spots.spot_count = int(list.size());
    for (int k = 1; k <= spots.spot_count; ++k) {
        const Candidate& cand = list[size_t(k - 1)];
        spots[k].score = dark ? -cand.z : cand.z;
        spots[k].row = Single(cand.row);
        spots[k].col = Single(cand.col);
        spots[k].type = 2;
    }
}

}  // namespace

void find_dark_dots(const Grid<Single>& response, double mean, double sd, SpotTable& spots,
                    const AnalysisArea* area) {
    find_dots(response, mean, sd, true, spots, area);
}

void find_light_dots(const Grid<Single>& response, double mean, double sd, SpotTable& spots,
                     const AnalysisArea* area) {
    find_dots(response, mean, sd, false, spots, area);
}

}  // namespace tavrin
