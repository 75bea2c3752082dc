/*
 * Builds a KeyList from column-by-column location and descriptor tables. Each key point's turn and
 * log2 scale are derived from its orientation and scale. Key points with a usable place, scale and
 * turn are then ordered by turn sector and, within a sector, by row. Descriptors are rewritten key
 * after key, as 16-bit values when every value lies within ±2047 and as floats otherwise. Finally
 * a byte copy is added when every 16-bit value fits 0..255.
 */
#include "key_list.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace tavrin::rankmill {

using std::size_t;

int turn_sector(double turn) {
    const double t = turn;  // [-pi, pi]
    if (!std::isfinite(t)) return -1;
    // A turn of exactly pi gives 16 (2pi times 16/2pi), so the clamp puts it in the last sector,
    // 15.
    const int s = int(std::floor((t + std::numbers::pi) * (kTurnSectors / (2 * std::numbers::pi))));
    return std::clamp(s, 0, kTurnSectors - 1);
}

void add_bytes(KeyList& k) {
    k.bytes.clear();
    k.byte_norm2.clear();
    // Float storage, or any value outside 0..255, leaves both byte vectors empty.
    if (!k.small_values) return;
    for (std::int16_t v : k.packed)
        if (v < 0 || v > 255) return;
    k.bytes.assign(k.packed.begin(), k.packed.end());
    k.byte_norm2.resize(size_t(k.count));
    for (size_t i = 0; i < size_t(k.count); ++i) {
        std::int64_t sum = 0;
        for (size_t d = 0; d < size_t(kDescriptorLength); ++d) sum += k.packed[i * kDescriptorLength + d];
        // sum of squares less 256 times the sum can go negative: values 1 and 3 give 10 - 1024 =
        // -1014.
        k.byte_norm2[i] = k.norm2[i] - 256 * sum;
    }
}

KeyList make_key_list(int n, const double* loc, const Long* desc) {
    KeyList k;
    k.count = n;
    const size_t rows = size_t(n);
    // loc holds n rows of row, then n of column, then scale, then orientation.
    k.row.assign(loc, loc + rows);
    k.col.assign(loc + rows, loc + 2 * rows);
    k.scale.assign(loc + 2 * rows, loc + 3 * rows);
    k.orientation.assign(loc + 3 * rows, loc + 4 * rows);
    k.cos_o.resize(rows);
    k.sin_o.resize(rows);
    k.log2_scale.resize(rows);
    k.turn.resize(rows);
    for (size_t i = 0; i < rows; ++i) {
        k.cos_o[i] = std::cos(k.orientation[i]);
        k.sin_o[i] = std::sin(k.orientation[i]);
        // A scale that is not positive never passes the neighbourhood test.
        k.log2_scale[i] = k.scale[i] > 0 ? std::log2(k.scale[i]) : std::numeric_limits<double>::quiet_NaN();
        // atan2 of the cosine and sine brings any orientation into [-pi, pi], the range
        // turn_sector expects: 7 radians becomes about 0.717.
        k.turn[i] = std::atan2(k.sin_o[i], k.cos_o[i]);
    }

    std::vector<int>& order = k.by_turn.index;
    std::vector<int> sector(rows, -1);
    for (int i = 0; i < n; ++i) {
        const size_t u = size_t(i);
        sector[u] = turn_sector(k.turn[u]);
        // A non-finite place, a NaN scale (so any non-positive scale) or a NaN turn keeps the key
        // point out of by_turn, so searches never see it.
        if (std::isfinite(k.row[u]) && std::isfinite(k.col[u]) && std::isfinite(k.log2_scale[u]) && sector[u] >= 0)
            order.push_back(i);
    }
    // Being stable, the sort keeps key points of equal sector and row in index order.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const size_t u = size_t(x), v = size_t(y);
        return sector[u] != sector[v] ? sector[u] < sector[v] : k.row[u] < k.row[v];
    });
    KeyList::ByTurnAndRow& at = k.by_turn;
    for (size_t p = 0; p < order.size(); ++p) {
        const size_t i = size_t(order[p]);
        at.row.push_back(k.row[i]);
        at.col.push_back(k.col[i]);
        at.cos_o.push_back(k.cos_o[i]);
        at.sin_o.push_back(k.sin_o[i]);
        at.log2_scale.push_back(k.log2_scale[i]);
        // Each write leaves the end of this key point's sector at one past its position; empty
        // sectors keep 0 until the next loop.
        at.sector_start[sector[i] + 1] = int(p + 1);
    }
    // Carrying each end forward makes an empty sector an empty range: with 3 key points in sector
    // 0, none in 1 and 2 in sector 2, start[2] goes from 0 to 3, so sector 1 is [3, 3).
    for (int s = 1; s <= kTurnSectors; ++s) at.sector_start[s] = std::max(at.sector_start[s], at.sector_start[s - 1]);

    const size_t cells = rows * kDescriptorLength;
    bool small = true;
    // One value beyond ±2047 anywhere sends every descriptor to float storage.
    for (size_t c = 0; c < cells; ++c) small &= desc[c] >= -kSmallDescriptorLimit && desc[c] <= kSmallDescriptorLimit;
    k.small_values = small;

    // Column-by-column input becomes key-after-key storage.
    k.norm2.assign(rows, 0);
    if (small) {
        k.packed.resize(cells);
        for (size_t i = 0; i < rows; ++i) {
            std::int16_t* out = k.packed.data() + i * kDescriptorLength;
            std::int64_t sum = 0;
            for (size_t d = 0; d < size_t(kDescriptorLength); ++d) {
                // desc holds component d of key point i at d * n + i.
                out[d] = std::int16_t(desc[d * rows + i]);
                sum += std::int64_t(out[d]) * out[d];
            }
            k.norm2[i] = sum;
        }
    } else {
        k.wide.resize(cells);
        for (size_t i = 0; i < rows; ++i)
            for (size_t d = 0; d < size_t(kDescriptorLength); ++d) {
                const Long v = desc[d * rows + i];
                k.wide[i * kDescriptorLength + d] = float(v);
                k.norm2[i] += std::int64_t(v) * v;
            }
    }
    add_bytes(k);
    return k;
}

}  // namespace tavrin::rankmill
