#pragma once
// A fingerprint in memory: what save_fprint computes from a block image and what the
// comparison program reads back. encode/decode give the exact file bytes of FORMAT.md.
#include <string>
#include <vector>
#include "fingerprint_format.h"

namespace tavrin::printkeep {

inline constexpr int kImageSide = 256;
inline constexpr int kImageBytes = kImageSide * kImageSide;

struct Fingerprint {
    FingerprintHeader header{};
    std::vector<Byte> grid;           // grid_rows x grid_cols, row-major: 0..63, 64 masked
    std::vector<Single> pooled;       // pooled_rows x pooled_cols, row-major: -1 masked
    std::vector<PatchStats> patches;  // patch_rows x patch_cols, row-major

    std::string cell() const;  // the stored name up to its first zero byte
    // 1-based accessors in the style of the rest of the program.
    Byte block(int row, int col) const { return grid[size_t(row - 1) * size_t(header.params.grid_cols) + size_t(col - 1)]; }
    Single pooled_cell(int row, int col) const {
        return pooled[size_t(row - 1) * size_t(header.pooled_cols) + size_t(col - 1)];
    }
    const PatchStats& patch(int row, int col) const {
        return patches[size_t(row - 1) * size_t(header.params.patch_cols) + size_t(col - 1)];
    }
};

// Checks the parameters and tuning values; kFingerprintSaved when they are usable.
Long check_params(const FingerprintParams& params, const double tuning[6]);

// Builds the fingerprint of `image` (kImageBytes bytes). Returns kFingerprintSaved on
// success, else kBadParameters or kBadImage with `out` untouched.
Long make_fingerprint(const FingerprintParams& params, const double tuning[6], const Byte cell[kNameBytes],
                      const Byte* image, Fingerprint& out);

std::vector<Byte> encode_fingerprint(const Fingerprint& fp);
// The checks of decode_fingerprint on `size` file bytes, the header copied to `header`:
// the grid then starts sizeof(FingerprintHeader) bytes in.
bool check_fingerprint(const Byte* bytes, size_t size, FingerprintHeader& header, std::string& error);
// Parses file bytes; false with a message in `error` for anything that does not match
// the layout exactly (magic, version, parameters, size).
bool decode_fingerprint(const std::vector<Byte>& bytes, Fingerprint& out, std::string& error);
bool read_fingerprint(const std::string& path, Fingerprint& out, std::string& error);

}  // namespace tavrin::printkeep
