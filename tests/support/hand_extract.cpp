/*
 * Builds a ComparatorExtract by hand from chosen spots and a picture function. The picture gives
 * 64 by 64 block means of 4 by 4 cells, and 255 marks any block that touches a masked cell. Up to
 * 200 unmasked spots become the spot tables and are painted as discs into the top map, and into
 * the bottom map as well when stripes are on. Seed triangles of spots more than 40 cells apart are
 * then picked window by window. random_spots and moved_spots make spot sets for it, and
 * dot_picture gives a picture whose dark discs sit on the spots.
 */
#include "support/hand_extract.h"

#include <algorithm>
#include <cmath>
#include "shared/helpers/random_draws.h"

namespace tavrin::testing {

namespace {

// x is the column and y the row, both from 1, and bits run row by row. For example, x=1, y=2 gives
// p=kMapSide, which is bit p%32 of word p/32. The OR is done on unsigned 32-bit bits and then
// turned back into a Long.
void set_map(std::array<Long, fiducial::kMapLongs>& map, int x, int y) {
    const int p = (y - 1) * fiducial::kMapSide + (x - 1);
    map[size_t(p / 32)] = Long(std::uint32_t(map[size_t(p / 32)]) | (std::uint32_t(1) << (p % 32)));
}

// Spot positions are moved by kMapBorder into map coordinates. The scan box reaches one cell past
// the radius on each side so that truncating to int loses no edge cell. Cells exactly at the
// radius are painted, and the box is clipped to 1..kMapSide.
void paint_disc(std::array<Long, fiducial::kMapLongs>& map, double row, double col, double radius) {
    const double cx = col + fiducial::kMapBorder, cy = row + fiducial::kMapBorder;
    for (int y = std::max(1, int(cy - radius) - 1); y <= std::min(fiducial::kMapSide, int(cy + radius) + 1); ++y)
        for (int x = std::max(1, int(cx - radius) - 1); x <= std::min(fiducial::kMapSide, int(cx + radius) + 1); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) set_map(map, x, y);
}

// The test is strict: two spots exactly d apart do not count as far apart.
bool far_apart(const HandSpot& a, const HandSpot& b, double d) {
    return std::hypot(a.row - b.row, a.col - b.col) > d;
}

}  // namespace

ComparatorExtract hand_extract(const std::vector<HandSpot>& spots, const std::function<double(double, double)>& picture,
                               const HandExtractOptions& options) {
    ComparatorExtract e;
    // Block (a, b) covers cell rows 4a-3..4a and columns 4b-3..4b, so a=2 covers rows 5..8.
    for (int a = 1; a <= 64; ++a) {
        for (int b = 1; b <= 64; ++b) {
            double sum = 0;
            bool masked = false;
            for (int r = 4 * a - 3; r <= 4 * a; ++r)
                for (int c = 4 * b - 3; c <= 4 * b; ++c) {
                    // A single masked cell among the block's 16 masks the whole block.
                    for (const auto& m : options.masked) masked = masked || m.contains(r, c);
                    masked = masked || (options.masked_cell && options.masked_cell(r, c));
                    // Grey values are clamped to 254 at most, so an unmasked mean can never reach
                    // 255, the masked marker.
                    sum += std::clamp(picture(r, c), 0.0, 254.0);
                }
            // The row block varies fastest (index (a-1) + 64(b-1)). For example, a sum of 3208
            // gives 200.5, which lround makes 201.
            e.block_means[size_t((a - 1) + 64 * (b - 1))] = masked ? 255 : Long(std::lround(sum / 16));
        }
    }
    // Spots inside the masked area are not found by the spot stage.
    std::vector<HandSpot> kept;
    for (const auto& s : spots) {
        bool masked = false;
        // Masking is judged at the spot's rounded cell. masked_cell is only called inside 1..256,
        // but the rectangles are tested at any cell.
        const int r = int(std::lround(s.row)), c = int(std::lround(s.col));
        for (const auto& m : options.masked) masked = masked || m.contains(r, c);
        masked = masked || (r >= 1 && c >= 1 && r <= 256 && c <= 256 && options.masked_cell && options.masked_cell(r, c));
        // The bounds keep spots whose rounded row and column fall in 1..255. Past 200 kept spots,
        // later ones are dropped in input order.
        if (!masked && s.row >= 0.5 && s.col >= 0.5 && s.row < 255.5 && s.col < 255.5 && int(kept.size()) < 200)
            kept.push_back(s);
    }
    e.spot_count = Long(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        // Scores are clamped to 0..255 and then stored plus one, so a score of 0 is stored as 1.
        e.spot_scores[i] = Long(std::lround(std::clamp(kept[i].score, 0.0, 255.0))) + 1;
        e.spot_rows[i] = Long(std::lround(kept[i].row));
        e.spot_cols[i] = Long(std::lround(kept[i].col));
        e.spot_types[i] = options.stripes ? kept[i].type : 0;
        // Without stripes, every spot is treated as type 2 for painting but only the top map is
        // painted. With stripes, type 1 goes to the top map, type 3 to the bottom map and type 2
        // to both.
        const int type = options.stripes ? kept[i].type : 2;
        if (!options.stripes || type <= 2) paint_disc(e.top_map, double(e.spot_rows[i]), double(e.spot_cols[i]), options.dilation_radius);
        if (options.stripes && type >= 2) paint_disc(e.bot_map, double(e.spot_rows[i]), double(e.spot_cols[i]), options.dilation_radius);
    }
    // Seeds: in each window (quadrants overlapping by half), the first spot, the next
    // one at least 40 cells from it and the next one at least 40 from both.
    const int starts[3] = {0, 64, 128};
    // More than 4 seed sets gives a 3 by 3 layout of 128-cell windows starting at 0, 64 and 128.
    // Otherwise there are 2 by 2 windows of 192 cells starting at 0 and 64, so these windows cover
    // rows 0..192 and 64..256.
    const int n_starts = options.seed_sets > 4 ? 3 : 2;
    const int size = n_starts == 3 ? 128 : 192;
    int sets = 0;
    for (int wa = 0; wa < n_starts && sets < options.seed_sets; ++wa) {
        for (int wb = 0; wb < n_starts && sets < options.seed_sets; ++wb) {
            int v[3] = {-1, -1, -1};
            int found = 0;
            for (size_t i = 0; i < kept.size() && found < 3; ++i) {
                const auto& s = kept[i];
                // The bounds are strict, so a spot lying exactly on a window edge is outside that
                // window.
                if (s.row <= starts[wa] || s.row >= starts[wa] + size || s.col <= starts[wb] || s.col >= starts[wb] + size) continue;
                bool ok = true;
                for (int f = 0; f < found; ++f) ok = ok && far_apart(s, kept[size_t(v[f])], 40);
                if (ok) v[found++] = int(i);
            }
            // A window with fewer than three usable spots gives no set and the next window is
            // tried, so seed_count can fall short of seed_sets.
            if (found < 3) continue;
            // Seeds are 1-based spot numbers in a 9-row, column-major table: corner c of set k
            // sits at k + 9c.
            for (int c = 0; c < 3; ++c) e.seeds[size_t(sets + 9 * c)] = v[c] + 1;
            ++sets;
        }
    }
    e.seed_count = sets;
    return e;
}

// The spots are captured by value. The ground is 200 grey, and each spot within 8 cells darkens a
// cell by 150·exp(-d²/9): to 50 at its centre and to about 145 at 3 cells away. Overlapping spots
// add up and can drop below 0, which hand_extract clamps.
std::function<double(double, double)> dot_picture(const std::vector<HandSpot>& spots) {
    return [spots](double r, double c) {
        double v = 200;
        for (const auto& s : spots) {
            const double d2 = (r - s.row) * (r - s.row) + (c - s.col) * (c - s.col);
            if (d2 < 64) v -= 150 * std::exp(-d2 / 9.0);
        }
        return v;
    };
}

std::vector<HandSpot> random_spots(int n, std::mt19937& rng, double spacing, bool typed) {
    std::vector<HandSpot> out;
    // Candidates are drawn by rejection and stop after 100000 draws, so a tight spacing can return
    // fewer than n spots.
    for (int tries = 0; int(out.size()) < n && tries < 100000; ++tries) {
        const double row = draw_between(rng, 4, 252);
        const double col = draw_between(rng, 4, 252);
        const int type = typed ? draw_whole(rng, 1, 3) : 2;
        HandSpot s{row, col, 0, type};
        bool ok = true;
        for (const auto& o : out) ok = ok && far_apart(s, o, spacing);
        if (ok) out.push_back(s);
    }
    // Scores fall linearly with the spot's index: four spots get 250, 200, 150 and 100.
    for (size_t i = 0; i < out.size(); ++i) out[i].score = 250.0 - 200.0 * double(i) / double(out.size());
    return out;
}

std::vector<HandSpot> moved_spots(const std::vector<HandSpot>& spots, double d_row, double d_col, double angle,
                                  double scale) {
    std::vector<HandSpot> out = spots;
    // The turn and scale are about the centre 128.5. For example, angle π/2 with scale 1 moves
    // (138.5, 128.5) to (128.5, 138.5). Scores and types are kept.
    const double cs = scale * std::cos(angle), sn = scale * std::sin(angle);
    for (auto& s : out) {
        const double r = s.row - 128.5, c = s.col - 128.5;
        s.row = 128.5 + cs * r - sn * c + d_row;
        s.col = 128.5 + sn * r + cs * c + d_col;
    }
    return out;
}

}  // namespace tavrin::testing
