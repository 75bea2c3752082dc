/*
 * build_compnew turns one extract's block means, spot table, seed sets and dilation images into a
 * CompnewExtract. encode_compnew writes it as bytes, and decode_compnew and read_compnew_file read
 * bytes back. The two_maps flag sets both each spot record's size and whether a bottom map
 * follows, so bytes must be decoded with the flag they were encoded with. build_compnew does not
 * check v itself; check_compnew_spots does.
 */
#include "compnew_file.h"

#include <cstring>
#include "file_io.h"

namespace tavrin {

bool is_two_map_pattern(const QString& pattern, bool all_green) {
    return (pattern == QStringLiteral("black_stripe") || pattern == QStringLiteral("white_stripe")) && !all_green;
}

bool CompnewExtract::operator==(const CompnewExtract& o) const {
    return block_means == o.block_means && spots == o.spots && seeds == o.seeds && top_map == o.top_map &&
           bot_map == o.bot_map && two_maps == o.two_maps;
}

QString check_compnew_spots(const SpotTable& spots, int v) {
    // v = 0 passes both tests, and the file then holds no spots.
    if (v < 0 || v > spots.spot_count)
        return QStringLiteral("The spot count %1 does not match the spot table (%2 spots).").arg(v).arg(spots.spot_count);
    if (v > kMaxSavedSpots)
        return QStringLiteral("%1 spots are counted; at most %2 can be saved. Show fewer spots or delete some.")
            .arg(v)
            .arg(kMaxSavedSpots);
    return {};
}

namespace {

Byte spot_byte(Single& value) {
    // The value is written back through the reference, so building also edits the spot table.
    if (value < 0) value = 0;  // the table keeps the value the file holds
    return clamp_to_byte(double(value));
}

}  // namespace

CompnewExtract build_compnew(std::vector<Byte> block_means, SpotTable& spots, int v, const SeedSets& seeds,
                             const DilationImages& dilation, bool two_maps) {
    CompnewExtract out;
    out.block_means = std::move(block_means);
    out.two_maps = two_maps;
    for (int k = 1; k <= v; ++k) {
        Spot& s = spots[k];
        // The type stays 0 without two_maps, matching what decode fills in for one-map files.
        SpotRecord4 r{spot_byte(s.score), spot_byte(s.row), spot_byte(s.col), 0};
        if (two_maps) r.type = spot_byte(s.type);
        out.spots.push_back(r);
    }
    for (int i = 0; i < std::min(seeds.seed_set_count, kMaxSeedSets); ++i) {
        const auto& t = seeds.sets[size_t(i)];
        // All three spot numbers must lie in 1..v; with v at most 255, the Byte casts keep each
        // number unchanged.
        const bool valid = t[0] >= 1 && t[0] <= v && t[1] >= 1 && t[1] <= v && t[2] >= 1 && t[2] <= v;
        if (valid) out.seeds.push_back(SeedRecord{Byte(t[0]), Byte(t[1]), Byte(t[2])});
    }
    out.top_map = bit_map_of(dilation.top);
    if (two_maps) out.bot_map = bit_map_of(dilation.bot);
    return out;
}

std::vector<Byte> encode_compnew(const CompnewExtract& e) {
    std::vector<Byte> out(e.block_means.begin(), e.block_means.end());
    // The count takes a single byte; check_compnew_spots keeps v within the save limit.
    out.push_back(Byte(e.spots.size()));
    for (const SpotRecord4& s : e.spots) {
        out.insert(out.end(), {s.score, s.row, s.col});
        if (e.two_maps) out.push_back(s.type);
    }
    out.push_back(Byte(e.seeds.size()));
    for (const SeedRecord& s : e.seeds) out.insert(out.end(), {s.first, s.second, s.third});
    const auto put_map = [&](const BitMap& m) {
        const auto* b = reinterpret_cast<const Byte*>(m.data());
        out.insert(out.end(), b, b + sizeof(BitMap));
    };
    put_map(e.top_map);
    if (e.two_maps) put_map(e.bot_map);
    return out;
}

bool decode_compnew(const std::vector<Byte>& bytes, bool two_maps, CompnewExtract& out, QString& error) {
    CompnewExtract e;
    e.two_maps = two_maps;
    size_t at = 0;
    // need compares the bytes left with n. Every advance of at follows a successful need, so at
    // never passes the size and the subtraction cannot wrap.
    const auto need = [&](size_t n, const char* what) {
        if (bytes.size() - at >= n) return true;
        error = QStringLiteral("The compnew file ends inside its %1.").arg(QLatin1String(what));
        return false;
    };
    if (!need(kBlockMeanBytes, "block means")) return false;
    e.block_means.assign(bytes.begin(), bytes.begin() + kBlockMeanBytes);
    at = kBlockMeanBytes;
    if (!need(1, "spot count")) return false;
    const int n_spots = bytes[at++];
    // The reader's limit is checked here, not the save limit, so any count up to kMaxReadSpots is
    // accepted.
    if (n_spots > kMaxReadSpots) {
        error = QStringLiteral("The compnew file holds %1 spots, more than %2.").arg(n_spots).arg(kMaxReadSpots);
        return false;
    }
    // For example, 10 spots need 40 bytes with two_maps and 30 without.
    const size_t spot_size = two_maps ? 4 : 3;
    if (!need(size_t(n_spots) * spot_size, "spots")) return false;
    for (int k = 0; k < n_spots; ++k) {
        SpotRecord4 s{bytes[at], bytes[at + 1], bytes[at + 2], two_maps ? bytes[at + 3] : Byte(0)};
        e.spots.push_back(s);
        at += spot_size;
    }
    if (!need(1, "seed-set count")) return false;
    const int n_seeds = bytes[at++];
    if (n_seeds > kMaxSeedSets) {
        error = QStringLiteral("The compnew file holds %1 seed sets, more than %2.").arg(n_seeds).arg(kMaxSeedSets);
        return false;
    }
    if (!need(size_t(n_seeds) * 3, "seed sets")) return false;
    for (int i = 0; i < n_seeds; ++i, at += 3) e.seeds.push_back(SeedRecord{bytes[at], bytes[at + 1], bytes[at + 2]});
    if (!need(sizeof(BitMap), "top map")) return false;
    std::memcpy(e.top_map.data(), bytes.data() + at, sizeof(BitMap));
    at += sizeof(BitMap);
    if (two_maps) {
        if (!need(sizeof(BitMap), "bottom map")) return false;
        std::memcpy(e.bot_map.data(), bytes.data() + at, sizeof(BitMap));
        at += sizeof(BitMap);
    }
    // Exact length is required. For example, a two-map file with no spots, read with two_maps
    // false, leaves exactly one bottom map over and fails here.
    if (at != bytes.size()) {
        error = QStringLiteral("The compnew file has %1 bytes more than its counts announce.").arg(bytes.size() - at);
        return false;
    }
    // out is only assigned on success, so a failed decode leaves it as it was.
    out = std::move(e);
    return true;
}

bool read_compnew_file(const QString& path, bool two_maps, CompnewExtract& out, QString& error, bool* missing) {
    // Each thread keeps one buffer across calls, and decode copies what it needs out of it, so the
    // next read may overwrite it.
    thread_local std::vector<Byte> bytes;  // the same size file after file
    if (!read_file_bytes(path, bytes, error, missing)) return false;
    if (!decode_compnew(bytes, two_maps, out, error)) {
        // A failed read passes on the message read_file_bytes left.
        error += QStringLiteral(" (%1)").arg(path);
        return false;
    }
    return true;
}

}  // namespace tavrin
