#pragma once
// The compnew extract file: block means, counted spots, seed triangles and the
// dilation bit maps of one extract, read by the new-style comparison. Layout, all
// little-endian, in this order:
//   4,096 bytes  block means (block row outer), 255 = masked block
//   1 byte       spot count n (at most 100)
//   n x 3 bytes  score, row, column of each spot  (n x 4 with the type for two-map patterns)
//   1 byte       seed-set count m (at most 9)
//   m x 3 bytes  first, second, third spot number of each set
//   2,738 Longs  top bit map
//   2,738 Longs  bottom bit map (two-map patterns only)
#include <QString>
#include <vector>
#include "bit_map.h"
#include "file_layouts.h"
#include <cstddef>  // before spot_table.h, which uses size_t
#include "shared/spot_table.h"

namespace tavrin {

inline constexpr int kMaxReadSpots = 200;  // what a reader's extract set can hold
inline constexpr int kMaxSeedSets = 9;

// "black_stripe" or "white_stripe" without all_green: spot types and a bottom map are
// stored. Every other aspect is a dot case.
bool is_two_map_pattern(const QString& pattern, bool all_green);

struct CompnewExtract {
    std::vector<Byte> block_means = std::vector<Byte>(kBlockMeanBytes, 0);
    std::vector<SpotRecord4> spots;  // type 0 when the file holds no types
    std::vector<SeedRecord> seeds;
    BitMap top_map{};
    BitMap bot_map{};  // zero when the file holds no bottom map
    bool two_maps = false;

    Byte block_mean(int a, int b) const { return block_means[size_t(a - 1) * kBlockSide + size_t(b - 1)]; }
    bool operator==(const CompnewExtract&) const;
};

// Empty when the counted spots fit the file (1..v within the table, v at most 100);
// otherwise a message for the operator.
QString check_compnew_spots(const SpotTable& spots, int v);

// Spot records of the counted spots 1..v: each value rounded and held to 0..255; a
// negative value is written as 0 and set to 0 in the table too. Seed sets naming a
// spot outside 1..v (spots edited after the seeds were placed) are left out.
CompnewExtract build_compnew(std::vector<Byte> block_means, SpotTable& spots, int v, const SeedSets& seeds,
                             const DilationImages& dilation, bool two_maps);

std::vector<Byte> encode_compnew(const CompnewExtract& extract);
// Reads the bytes of a file written for a pattern with (two_maps) or without types and
// bottom map. False with a message when the bytes do not match the layout exactly.
bool decode_compnew(const std::vector<Byte>& bytes, bool two_maps, CompnewExtract& out, QString& error);
bool read_compnew_file(const QString& path, bool two_maps, CompnewExtract& out, QString& error,
                       bool* missing = nullptr);

}  // namespace tavrin
