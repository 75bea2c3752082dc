#pragma once
// Byte layout of a fingerprint file (see FORMAT.md). Little-endian, fixed widths.
#include <bit>
#include <cstddef>
#include <cstdint>
#include "shared/numeric_types.h"

namespace tavrin::printkeep {

inline constexpr char kMagic[8] = {'T', 'V', 'F', 'P', 'R', 'I', 'N', 'T'};
inline constexpr Long kVersion = 1;
inline constexpr int kNameBytes = 80;
inline constexpr Byte kMaskedBlock = 64;  // block value that marks a masked block
inline constexpr Single kMaskedPooled = -1.0f;
// Default least share of unmasked pooled cells for a patch to be usable.
inline constexpr double kDefaultMinPatchShare = 0.5;

// The eight Long parameters of a request, by position.
struct FingerprintParams {
    Long grid_rows;      // 64: block rows taken from the 256-wide image
    Long grid_cols;      // 64
    Long patch_rows;     // 17: patch positions down the pooled grid
    Long patch_cols;     // 17
    Long patch_height;   // 16: pooled cells per patch, down
    Long patch_width;    // 16
    Long pool_rows;      // 2: blocks pooled into one cell, down
    Long pool_cols;      // 2
};
static_assert(sizeof(FingerprintParams) == 32);

#pragma pack(push, 4)
struct FingerprintHeader {
    char magic[8];
    Long version;
    FingerprintParams params;
    double tuning[6];           // as passed; tuning[0] = least usable patch share (0: default 0.5)
    Byte cell[kNameBytes];      // as passed, zero-padded
    Long pooled_rows;           // grid_rows / pool_rows
    Long pooled_cols;           // grid_cols / pool_cols
    Long masked_blocks;         // blocks of value 64
    Long usable_patches;        // patches with enough unmasked cells
};
#pragma pack(pop)
static_assert(sizeof(FingerprintHeader) == 188);
static_assert(offsetof(FingerprintHeader, version) == 8);
static_assert(offsetof(FingerprintHeader, params) == 12);
static_assert(offsetof(FingerprintHeader, tuning) == 44);
static_assert(offsetof(FingerprintHeader, cell) == 92);
static_assert(offsetof(FingerprintHeader, pooled_rows) == 172);
static_assert(offsetof(FingerprintHeader, usable_patches) == 184);

// Statistics of one patch of the pooled grid over its unmasked cells.
struct PatchStats {
    Single mean;
    Single sd;    // population deviation; 0 for an unusable or flat patch
    Long count;   // unmasked cells; 0 marks an unusable patch
};
static_assert(sizeof(PatchStats) == 12);

// Result codes of save_fprint.
enum FingerprintResult : Long {
    kFingerprintSaved = -1,
    kBadParameters = 1,
    kBadName = 2,
    kBadImage = 3,
    kWriteFailed = 4,
};

static_assert(std::endian::native == std::endian::little, "file layouts are little-endian");

}  // namespace tavrin::printkeep
