#include "liquid_fill.h"

#include "fill_front.h"
#include "sublevel_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tavrin {
namespace {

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
          cells_(surface.size()),
          pool_list_(kMaxLevelCells + 1) {
        stack_.reserve(kMaxFloodCells + 1);
        for (int k = 0; k < 9; ++k) offsets_[k] = (k / 3 - 1) * n_ + (k % 3 - 1);
        for (size_t i = 0; i < cells_.size(); ++i) cells_[i].v = v_[i];
    }

    // Raises the level over seed `s` until the basin ends, then marks the cells deeper
    // than `avg_depth` below the stop level in `filled` (and `preview`).
    void basin(int s, int avg_depth, Integer* filled, Byte* preview) {
        ++stamp_;
        stop_ = false;
        vs_ = v_[s];
        int fill_level = 0;
        std::int64_t basin_count = 0;
        double basin_volume = 0;
        basin_cells_.clear();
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
                pool_list_[size_t(pool_count_ - 1)] = f;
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
            basin_cells_.insert(basin_cells_.end(), pool_list_.begin(), pool_list_.begin() + pool_count_);
        }

        if (double(basin_count) < basin_volume) {
            for (const int cell : basin_cells_) {
                const Single depth = Single(double(fill_level) + double(vs_) - double(v_[cell]));
                if (depth > Single(avg_depth)) {
                    filled[cell] = -1;
                    preview[cell] = 1;
                }
            }
        }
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
            if (fr.next == 9) {
                stack_.pop_back();
                continue;
            }
            const int q = fr.cell + offsets_[fr.next++];
            Cell& cq = cells_[size_t(q)];
            const Single vq = cq.v;
            if (vq < level) {
                if (cq.pool == stamp_) continue;
                cq.pool = stamp_;
                ++pool_count_;
                pool_volume_ += double(level - vq);
                if (pool_count_ >= kMaxFloodCells) {
                    stop_ = true;
                    return;
                }
                pool_list_[size_t(pool_count_ - 1)] = q;
                if (on_ring(q)) {
                    stop_ = true;
                    return;
                }
                stack_.push_back({q, 0});
            } else if (cq.front != stamp_) {
                cq.front = stamp_;
                found_.push_back(q);
            }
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
    std::vector<int> pool_list_;
    FillFront front_;
    std::vector<int> found_;  // front cells found by one flood, in order
    std::vector<int> found_levels_;
    std::vector<int> basin_cells_;
    std::vector<Frame> stack_;
    Single vs_ = 0;
    int pool_count_ = 0;
    double pool_volume_ = 0;
    bool stop_ = false;
};

}  // namespace

FillResult liquid_fill(Grid<Single>& fillcell, int avg_depth, bool reverse_fill) {
    const int n = fillcell.rows();
    FillResult result;
    result.filled = Grid<Integer>(n, n, 0);
    result.preview = Grid<Byte>(n, n, 0);
    if (n < 5 || fillcell.cols() != n) return result;  // no interior inside the ring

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

    // Seeds in scan order, then a stable sort by value: equal values keep scan order.
    const Single mean_s = Single(mean);
    struct Seed {
        int cell;
        Single value;
    };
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
                result.seed_count = int(seeds.size()) + 1;
                result.too_many_seeds = true;
                return result;
            }
            seeds.push_back({cell, x});
        }
    std::stable_sort(seeds.begin(), seeds.end(), [](const Seed& a, const Seed& b) { return a.value < b.value; });
    result.seed_count = int(seeds.size());

    std::vector<Byte> ring(fillcell.size(), 0);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c)
            if (r <= 2 || r >= n - 1 || c <= 2 || c >= n - 1) ring[size_t((r - 1) * n + (c - 1))] = 1;
    Fill fill(fillcell, ring);
    Integer* filled = result.filled.data();
    Byte* preview = result.preview.data();
    for (const Seed& s : seeds)
        if (filled[s.cell] == 0) fill.basin(s.cell, avg_depth, filled, preview);

    if (reverse_fill)
        for (Integer& x : result.filled) x = x == 0 ? Integer(-1) : Integer(0);
    return result;
}

FillResult make_filled_image(const Grid<Single>& response_map, int avg_depth, bool reverse_fill) {
    Grid<Single> fillcell = response_map;
    return liquid_fill(fillcell, avg_depth, reverse_fill);
}

}  // namespace tavrin
