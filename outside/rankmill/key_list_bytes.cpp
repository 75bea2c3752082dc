#include "key_list_bytes.h"

#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "descriptor_search.h"
#include "match_table.h"

namespace tavrin::rankmill {

namespace {

// How the descriptors are kept: SIFT values fit a byte, the matcher's small ones 16
// bits, the rest are floats.
enum Values : std::uint32_t { kBytes = 0, kShorts = 1, kFloats = 2 };

struct Head {
    std::uint32_t layout = kKeyListLayout;
    std::uint32_t sectors = kTurnSectors;
    std::int32_t count = 0;
    std::int32_t usable = 0;  // key points in by_turn
    std::uint32_t values = 0;  // Values below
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
        if constexpr (sizeof(T) == 1) {
            // Bytes need no alignment: copied straight in, without zeroing first.
            v.assign(reinterpret_cast<const T*>(p), reinterpret_cast<const T*>(p) + n);
        } else {
            v.resize(n);
            if (n > 0) std::memcpy(v.data(), p, n * sizeof(T));
        }
        p += n * sizeof(T);
        left -= n * sizeof(T);
        return true;
    }
};

// Bytes to 16-bit values, sixteen at a time where the vector unit is there.
void widen(const std::vector<std::uint8_t>& in, std::vector<std::int16_t>& out) {
    const std::size_t n = in.size();
    out.resize(n);
    std::size_t c = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; c + 16 <= n; c += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data() + c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + c), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + c + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; c < n; ++c) out[c] = std::int16_t(in[c]);
}

}  // namespace

void append_key_list_bytes(const KeyList& k, std::string& out) {
    Head h;
    h.count = k.count;
    h.usable = std::int32_t(k.by_turn.index.size());
    h.values = kFloats;
    if (k.small_values) h.values = k.bytes.empty() ? kShorts : kBytes;
    std::memcpy(h.sector_start, k.by_turn.sector_start, sizeof h.sector_start);
    out.append(reinterpret_cast<const char*>(&h), sizeof h);
    for (const auto* v : {&k.row, &k.col, &k.scale, &k.orientation, &k.cos_o, &k.sin_o, &k.log2_scale, &k.turn})
        put(out, *v);
    // The copies in order of sector and row are gathered again on reading.
    put(out, k.by_turn.index);
    put(out, k.norm2);
    if (h.values == kBytes) {
        put(out, k.byte_norm2);
        put(out, k.bytes);
    } else if (h.values == kShorts) {
        put(out, k.packed);
    } else {
        put(out, k.wide);
    }
}

bool key_list_from_bytes(const char* data, std::size_t size, KeyList& k) {
    Head h;
    if (size < sizeof h) return false;
    std::memcpy(&h, data, sizeof h);
    if (h.layout != kKeyListLayout || h.sectors != kTurnSectors || h.count < 0 || h.count > kMaxKeyCount ||
        h.usable < 0 || h.usable > h.count || h.values > kFloats)
        return false;
    if (h.sector_start[0] != 0 || h.sector_start[kTurnSectors] != h.usable) return false;
    for (int s = 0; s < kTurnSectors; ++s)
        if (h.sector_start[s + 1] < h.sector_start[s]) return false;
    const std::size_t n = std::size_t(h.count), m = std::size_t(h.usable), cells = n * kDescriptorLength;
    Reader in{data + sizeof h, size - sizeof h};
    k.count = h.count;
    bool ok = true;
    for (auto* v : {&k.row, &k.col, &k.scale, &k.orientation, &k.cos_o, &k.sin_o, &k.log2_scale, &k.turn})
        ok = ok && in.take(*v, n);
    KeyList::ByTurnAndRow& at = k.by_turn;
    ok = ok && in.take(at.index, m) && in.take(k.norm2, n);
    k.small_values = h.values != kFloats;
    // Vectors are overwritten, not emptied first: a list read into one that held
    // another keeps its storage.
    if (h.values != kBytes) {
        k.bytes.clear();
        k.byte_norm2.clear();
    }
    if (h.values == kBytes) {
        ok = ok && in.take(k.byte_norm2, n) && in.take(k.bytes, cells);
        // The 16-bit copy is made only where the search cannot use the bytes.
        if (ok && !search_unit_available(SearchUnit::Bytes))
            widen(k.bytes, k.packed);
        else
            k.packed.clear();
        k.wide.clear();
    } else if (h.values == kShorts) {
        ok = ok && in.take(k.packed, cells);
        k.wide.clear();
    } else {
        ok = ok && in.take(k.wide, cells);
        k.packed.clear();
    }
    if (!ok || in.left != 0) return false;
    for (int i : at.index)
        if (i < 0 || i >= h.count) return false;
    for (auto [to, from] : {std::pair{&at.row, &k.row}, {&at.col, &k.col}, {&at.cos_o, &k.cos_o},
                            {&at.sin_o, &k.sin_o}, {&at.log2_scale, &k.log2_scale}}) {
        to->resize(m);
        for (std::size_t p = 0; p < m; ++p) (*to)[p] = (*from)[std::size_t(at.index[p])];
    }
    std::memcpy(at.sector_start, h.sector_start, sizeof at.sector_start);
    return true;
}

}  // namespace tavrin::rankmill
