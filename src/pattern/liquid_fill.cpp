#include "liquid_fill.h"

#include "fill_front.h"
#include "sublevel_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace tavrin {
namespace {

// The outcome of one seed, whatever the averaging depth: its basin is the component
// of the seed below the last accepted level, which is all the flood of those levels
// reached. It fills the cells lying deeper than the averaging depth below the level
// at which the rise stopped, when the basin averages more than one unit deep.
struct Basin {
    bool fills = false;
    int node = 0;           // the basin in the merge tree, with
    Single level = 0;       // the last accepted level
    int stop_level = 0;     // fill_level when the rise stopped
    Single seed_value = 0;
    Single deepest = 0;     // depth of the basin's lowest cell
};

// Working state of one run. The per-seed maps are stamped with the seed's number
// instead of being cleared for every seed: a cell is "set" when its stamp equals the
// current one. Cells are flat indices (r - 1) * n + (c - 1).
class Fill {
public:
    Fill(const Grid<Single>& surface, const std::vector<Byte>& ring)
        : n_(surface.rows()),
          v_(surface.data()),
          ring_(ring.data()),
          tree_(surface, ring),
          cells_(surface.size()) {
        stack_.reserve(kMaxFloodCells + 1);
        for (int k = 0; k < 9; ++k) offsets_[k] = (k / 3 - 1) * n_ + (k % 3 - 1);
        for (size_t i = 0; i < cells_.size(); ++i) cells_[i].v = v_[i];
    }

    const SublevelTree& tree() const { return tree_; }

    // Raises the level over seed `s` until the basin ends.
    Basin basin(int s) {
        ++stamp_;
        stop_ = false;
        vs_ = v_[s];
        int fill_level = 0;
        std::int64_t basin_count = 0;
        double basin_volume = 0;
        Basin out;
        out.node = tree_.node_of(s);
        out.seed_value = vs_;
        front_.reset(s);
        int node = tree_.node_of(s);
        int pooled = 0;  // cells flooded at the accepted levels

        while (!stop_) {
            ++fill_level;
            pool_volume_ = 0;
            pool_count_ = 0;
            const Single level = Single(fill_level) + vs_;
            const std::vector<int>& due = front_.due(fill_level);

            // The level floods exactly the growth of the seed's component below it. When
            // that reaches the ring, or outnumbers the flood limit even if every due front
            // cell were counted outside the flood, the level is bound to stop: it is not
            // accepted and nothing of it is used, so it need not be flooded.
            const SublevelTree::Component below = tree_.below(node, level);
            node = below.node;
            if (below.reaches_edge || below.size - pooled - int(due.size()) >= kMaxFloodCells) {
                stop_ = true;
                break;
            }

            // Front cells below the level, in front order; the others stay in place.
            for (const int e : due) {
                const int f = front_.cell(e);
                cells_[size_t(f)].pool = stamp_;
                ++pool_count_;
                if (pool_count_ >= kMaxLevelCells) stop_ = true;
                pool_volume_ = double(vs_) + pool_volume_ + double(fill_level) - double(v_[f]);
                found_.clear();
                flood(f, level);
                if (stop_) break;
                found_levels_.clear();
                for (const int q : found_) found_levels_.push_back(due_level(v_[q], fill_level));
                front_.replace(e, found_, found_levels_);
            }
            // A front that outgrows its list ends the basin, like the other limits.
            if (front_.size() > kMaxLevelCells) stop_ = true;

            // The level's cells lie more than one unit deep on average: the liquid has
            // spilled into a deeper region.
            if (double(pool_count_) < pool_volume_) {
                if (basin_count == 0)
                    stop_ = true;
                else if (basin_volume / double(basin_count) > pool_volume_ * 50.0 / double(pool_count_))
                    stop_ = true;
            }
            if (stop_) break;

            basin_volume = double(basin_count) + basin_volume + pool_volume_;
            basin_count += pool_count_;
            pooled = below.size;
            out.node = below.node;
            out.level = level;
        }

        out.stop_level = fill_level;
        out.fills = double(basin_count) < basin_volume;  // the basin averages more than one unit deep
        if (out.fills)
            out.deepest = Single(double(fill_level) + double(vs_) - double(tree_.lowest(out.node)));
        return out;
    }

private:
    struct Frame {
        int cell;
        int next;  // 0..8: next cell of the 3 by 3 block to visit
    };

    bool on_ring(int cell) const { return ring_[cell] != 0; }

    // The first level above `after` whose flood level lies above `v`.
    int due_level(Single v, int after) const {
        const double from = std::floor(double(v) - double(vs_));
        int k = from > double(after + 1) ? int(std::min(from, 1e9)) : after + 1;
        while (!(Single(Single(k) + vs_) > v)) ++k;
        return k;
    }

    // Depth-first flood below `level` from `start`, visiting each 3 by 3 block rows
    // outer, columns inner. The order decides the order of the front, so it follows
    // the recursive description exactly. Once the basin is stopped nothing of this
    // level is used any more, so the flood ends at once.
    void flood(int start, Single level) {
        stack_.clear();
        if (on_ring(start)) {
            stop_ = true;
            return;
        }
        stack_.push_back({start, 0});
        while (!stack_.empty()) {
            Frame& fr = stack_.back();
            const int centre = fr.cell;
            int k = fr.next;
            bool descended = false;
            for (; k < 9; ++k) {
                const int q = centre + offsets_[k];
                Cell& cq = cells_[size_t(q)];
                const Single vq = cq.v;
                if (vq < level) {
                    if (cq.pool == stamp_) continue;
                    cq.pool = stamp_;
                    ++pool_count_;
                    pool_volume_ += double(level - vq);
                    if (pool_count_ >= kMaxFloodCells || on_ring(q)) {
                        stop_ = true;
                        return;
                    }
                    fr.next = k + 1;  // carry on here once q's flood is done
                    stack_.push_back({q, 0});
                    descended = true;
                    break;
                }
                if (cq.front != stamp_) {
                    cq.front = stamp_;
                    found_.push_back(q);
                }
            }
            if (!descended) stack_.pop_back();
        }
    }

    int n_;
    const Single* v_;
    const Byte* ring_;  // rows and columns 1, 2, n-1, n
    SublevelTree tree_;
    int offsets_[9];
    // A cell's value with the seed numbers of the last flood (pool) and front (front)
    // that held it, side by side for the flood; the seed list holds at most 9000
    // seeds, so 16 bits suffice.
    struct Cell {
        Single v = 0;
        std::uint16_t pool = 0;
        std::uint16_t front = 0;
    };
    static_assert(kMaxFillSeeds < 65536);
    std::uint16_t stamp_ = 0;
    std::vector<Cell> cells_;
    FillFront front_;
    std::vector<int> found_;  // front cells found by one flood, in order
    std::vector<int> found_levels_;
    std::vector<Frame> stack_;
    Single vs_ = 0;
    int pool_count_ = 0;
    double pool_volume_ = 0;
    bool stop_ = false;
};

struct Seed {
    int cell;
    Single value;
};

// Reflects the surface about its mean with `reverse_fill`, sets the ring to 255 and
// lists the seeds, lowest first (equal values in scan order). Empty with
// `too_many_seeds` set when there are more than the seed list holds.
std::vector<Seed> prepare(Grid<Single>& fillcell, bool reverse_fill, bool& too_many_seeds, int& seed_count) {
    const int n = fillcell.rows();
    double sum = 0;
    for (const Single x : fillcell) sum += double(x);
    const double mean = sum / (double(n) * double(n));

    if (reverse_fill)
        for (Single& x : fillcell) x = Single(2.0 * mean - double(x));

    for (int i = 1; i <= n; ++i)
        for (int ring : {1, 2, n - 1, n}) {
            fillcell(ring, i) = 255.0f;
            fillcell(i, ring) = 255.0f;
        }

    const Single mean_s = Single(mean);
    std::vector<Seed> seeds;
    const Single* v = fillcell.data();
    for (int r = 3; r <= n - 2; ++r)
        for (int c = 3; c <= n - 2; ++c) {
            const int cell = (r - 1) * n + (c - 1);
            const Single x = v[cell];
            if (!(x < mean_s)) continue;
            bool minimum = true;
            for (int dr = -1; dr <= 1 && minimum; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    if ((dr || dc) && !(v[cell + dr * n + dc] > x)) {
                        minimum = false;
                        break;
                    }
            if (!minimum) continue;
            if (int(seeds.size()) >= kMaxFillSeeds) {
                seed_count = int(seeds.size()) + 1;
                too_many_seeds = true;
                return {};
            }
            seeds.push_back({cell, x});
        }
    std::stable_sort(seeds.begin(), seeds.end(), [](const Seed& a, const Seed& b) { return a.value < b.value; });
    seed_count = int(seeds.size());
    too_many_seeds = false;
    return seeds;
}

std::vector<Byte> ring_of(int n) {
    std::vector<Byte> ring(size_t(n) * size_t(n), 0);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c)
            if (r <= 2 || r >= n - 1 || c <= 2 || c >= n - 1) ring[size_t((r - 1) * n + (c - 1))] = 1;
    return ring;
}

bool fillable(const Grid<Single>& g) { return g.rows() >= 5 && g.cols() == g.rows(); }

}  // namespace

// Everything of one surface that does not depend on the averaging depth: the prepared
// surface, its seeds and the basin of every seed run so far.
struct LiquidFill::State {
    Grid<Single> source;
    bool reverse_fill = false;
    Grid<Single> surface;
    std::vector<Seed> seeds;
    bool too_many_seeds = false;
    int seed_count = 0;
    std::vector<Byte> ring;
    std::unique_ptr<Fill> fill;
    std::vector<Basin> basins;
    std::vector<char> basin_known;
    int pending = 0;  // basins not flooded yet

    State(const Grid<Single>& response_map, bool reverse)
        : source(response_map), reverse_fill(reverse), surface(response_map) {
        seeds = prepare(surface, reverse_fill, too_many_seeds, seed_count);
        basins.resize(seeds.size());
        basin_known.assign(seeds.size(), 0);
        pending = int(seeds.size());
    }

    const Basin& basin_of(size_t k) {
        if (!basin_known[k]) {
            if (!fill) {
                ring = ring_of(surface.rows());
                fill = std::make_unique<Fill>(surface, ring);
            }
            basins[k] = fill->basin(seeds[k].cell);
            basin_known[k] = 1;
            --pending;
        }
        return basins[k];
    }

    // Seeds in order; a seed inside an area that an earlier seed has filled is skipped.
    LiquidFillResult run(int avg_depth) {
        const int n = surface.rows();
        LiquidFillResult result;
        result.filled = Grid<Integer>(n, n, 0);
        result.preview = Grid<Byte>(n, n, 0);
        result.seed_count = seed_count;
        result.too_many_seeds = too_many_seeds;
        if (too_many_seeds) return result;

        Integer* filled = result.filled.data();
        Byte* preview = result.preview.data();
        const Single depth_limit = Single(avg_depth);
        for (size_t k = 0; k < seeds.size(); ++k) {
            if (filled[seeds[k].cell] != 0) continue;
            const Basin& b = basin_of(k);
            if (!b.fills || !(b.deepest > depth_limit)) continue;
            // Cells deeper than the averaging depth below the stop level; the search
            // limit leaves a unit to spare, the exact test is the one below.
            const double stop = double(b.stop_level) + double(b.seed_value);
            const Single limit = Single(std::min(stop - double(avg_depth) + 1.0, 1e30));
            const Single* v = surface.data();
            fill->tree().for_each_cell(b.node, b.level, limit, [&](int cell) {
                if (Single(stop - double(v[cell])) > depth_limit) {
                    filled[cell] = -1;
                    preview[cell] = 1;
                }
            });
        }
        if (reverse_fill)
            for (Integer& x : result.filled) x = x == 0 ? Integer(-1) : Integer(0);
        return result;
    }
};

LiquidFill::LiquidFill() = default;
LiquidFill::~LiquidFill() = default;
LiquidFill::LiquidFill(LiquidFill&&) noexcept = default;
LiquidFill& LiquidFill::operator=(LiquidFill&&) noexcept = default;

LiquidFillResult LiquidFill::run(const Grid<Single>& response_map, int avg_depth, bool reverse_fill) {
    if (!fillable(response_map)) {
        LiquidFillResult empty;
        empty.filled = Grid<Integer>(response_map.rows(), response_map.cols(), 0);
        empty.preview = Grid<Byte>(response_map.rows(), response_map.cols(), 0);
        return empty;
    }
    if (!state_ || state_->reverse_fill != reverse_fill || !(state_->source == response_map))
        state_ = std::make_unique<State>(response_map, reverse_fill);
    return state_->run(avg_depth);
}

int LiquidFill::flood_pending(int max_basins) {
    if (!state_) return 0;
    for (size_t k = 0; k < state_->seeds.size() && max_basins > 0 && state_->pending > 0; ++k)
        if (!state_->basin_known[k]) {
            state_->basin_of(k);
            --max_basins;
        }
    return state_->pending;
}

LiquidFillResult liquid_fill(Grid<Single>& fillcell, int avg_depth, bool reverse_fill) {
    LiquidFill fill;
    LiquidFillResult result = fill.run(fillcell, avg_depth, reverse_fill);
    if (fillable(fillcell)) {
        bool too_many = false;
        int count = 0;
        prepare(fillcell, reverse_fill, too_many, count);  // leave the working copy as the fill saw it
    }
    return result;
}

LiquidFillResult make_filled_image(const Grid<Single>& response_map, int avg_depth, bool reverse_fill) {
    return LiquidFill().run(response_map, avg_depth, reverse_fill);
}

}  // namespace tavrin
