#include "key_list_bytes.h"

#include <cstring>
#include "match_table.h"

namespace tavrin::rankmill {

namespace {

struct Head {
    std::uint32_t layout = kKeyListLayout;
    std::uint32_t sectors = kTurnSectors;
    std::int32_t count = 0;
    std::int32_t usable = 0;  // key points in by_turn
    std::uint32_t small = 0;
    std::int32_t sector_start[kTurnSectors + 1] = {};
};

template <class T>
void put(std::string& out, const std::vector<T>& v) {
    out.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

// Reads the next n values; false when the bytes run out.
struct Reader {
    const char* p;
    std::size_t left;
    template <class T>
    bool take(std::vector<T>& v, std::size_t n) {
        if (n > left / sizeof(T)) return false;
        v.resize(n);
        if (n > 0) std::memcpy(v.data(), p, n * sizeof(T));
        p += n * sizeof(T);
        left -= n * sizeof(T);
        return true;
    }
};

}  // namespace

void append_key_list_bytes(const KeyList& k, std::string& out) {
    Head h;
    h.count = k.count;
    h.usable = std::int32_t(k.by_turn.index.size());
    h.small = k.small_values ? 1 : 0;
    std::memcpy(h.sector_start, k.by_turn.sector_start, sizeof h.sector_start);
    out.append(reinterpret_cast<const char*>(&h), sizeof h);
    for (const auto* v : {&k.row, &k.col, &k.scale, &k.orientation, &k.cos_o, &k.sin_o, &k.log2_scale, &k.turn}) put(out, *v);
    const KeyList::ByTurnAndRow& at = k.by_turn;
    for (const auto* v : {&at.row, &at.col, &at.cos_o, &at.sin_o, &at.log2_scale}) put(out, *v);
    put(out, at.index);
    put(out, k.norm2);
    if (k.small_values)
        put(out, k.packed);
    else
        put(out, k.wide);
}

bool key_list_from_bytes(const char* data, std::size_t size, KeyList& k) {
    Head h;
    if (size < sizeof h) return false;
    std::memcpy(&h, data, sizeof h);
    if (h.layout != kKeyListLayout || h.sectors != kTurnSectors || h.count < 0 || h.count > kMaxKeyCount ||
        h.usable < 0 || h.usable > h.count || h.small > 1)
        return false;
    if (h.sector_start[0] != 0 || h.sector_start[kTurnSectors] != h.usable) return false;
    for (int s = 0; s < kTurnSectors; ++s)
        if (h.sector_start[s + 1] < h.sector_start[s]) return false;
    const std::size_t n = std::size_t(h.count), m = std::size_t(h.usable), cells = n * kDescriptorLength;
    Reader in{data + sizeof h, size - sizeof h};
    k.count = h.count;
    bool ok = true;
    for (auto* v : {&k.row, &k.col, &k.scale, &k.orientation, &k.cos_o, &k.sin_o, &k.log2_scale, &k.turn}) ok = ok && in.take(*v, n);
    KeyList::ByTurnAndRow& at = k.by_turn;
    for (auto* v : {&at.row, &at.col, &at.cos_o, &at.sin_o, &at.log2_scale}) ok = ok && in.take(*v, m);
    ok = ok && in.take(at.index, m) && in.take(k.norm2, n);
    k.small_values = h.small == 1;
    if (k.small_values) {
        ok = ok && in.take(k.packed, cells);
        k.wide.clear();
    } else {
        ok = ok && in.take(k.wide, cells);
        k.packed.clear();
    }
    if (!ok || in.left != 0) return false;
    for (int i : at.index)
        if (i < 0 || i >= h.count) return false;
    std::memcpy(at.sector_start, h.sector_start, sizeof at.sector_start);
    return true;
}

}  // namespace tavrin::rankmill
