/*
 * Converts one compnew extract, as read from its file, into the Long layouts the comparators take.
 * It checks that the counts fit and the pointers exist, then transposes the block means, widens
 * the spot and seed bytes, and copies the maps. Every element of `out` is written, so a slot
 * reused from an earlier batch carries nothing over.
 */
#include "compare/extract_set.h"

#include <algorithm>

namespace tavrin {

bool to_comparator_layout(const CompnewParts& parts, ComparatorExtract& out) {
    using namespace fiducial;
    // Every check comes before any write, so a false return leaves `out` exactly as it was.
    if (!parts.block_means || !parts.top_map || parts.spot_count < 0 || parts.spot_count > kSpotSlots ||
        parts.seed_count < 0 || parts.seed_count > kSeedSets || (parts.spot_count > 0 && !parts.spots) ||
        (parts.seed_count > 0 && !parts.seeds) || (parts.spot_record_size != 3 && parts.spot_record_size != 4))
        return false;
    // The file holds block row a outer; the comparators take block row a inner. Written in
    // order (the file's 4 KB stay near for the strided reads).
    for (int b = 0; b < kBlockSide; ++b)
        for (int a = 0; a < kBlockSide; ++a)
            out.block_means[size_t(a + kBlockSide * b)] = parts.block_means[a * kBlockSide + b];
    out.spot_count = parts.spot_count;
    for (int i = 0; i < parts.spot_count; ++i) {
        const Byte* rec = parts.spots + i * parts.spot_record_size;
        out.spot_scores[size_t(i)] = Long(rec[0]) + 1;
        out.spot_rows[size_t(i)] = rec[1];
        out.spot_cols[size_t(i)] = rec[2];
        // Three-byte records carry no type byte, so their type is 0.
        out.spot_types[size_t(i)] = parts.spot_record_size == 4 ? rec[3] : 0;
    }
    // Slots past spot_count are zeroed, so a reused slot keeps no spots from the extract it held
    // before.
    for (auto* unused : {&out.spot_scores, &out.spot_rows, &out.spot_cols, &out.spot_types})
        std::fill(unused->begin() + parts.spot_count, unused->end(), 0);
    out.seed_count = parts.seed_count;
    out.seeds.fill(0);
    for (int s = 0; s < parts.seed_count; ++s)
        for (int c = 0; c < 3; ++c) out.seeds[size_t(s + kSeedSets * c)] = parts.seeds[s * 3 + c];
    std::copy(parts.top_map, parts.top_map + kMapLongs, out.top_map.begin());
    if (parts.bot_map)
        std::copy(parts.bot_map, parts.bot_map + kMapLongs, out.bot_map.begin());
    else
        out.bot_map.fill(0);
    return true;
}

}  // namespace tavrin
