/*
 * Builds fingerprints from a 256-wide block image and converts them to and from file bytes.
 * make_fingerprint validates the parameters with check_params and copies the grid_rows x grid_cols
 * corner of the image into the grid. pool_grid then averages blocks into pooled cells, and
 * patch_statistics summarises each patch of those cells; pooling must run first because the patch
 * pass reads pooled. encode_fingerprint writes header, grid, pooled and patches back to back.
 * decode_fingerprint reverses this only after check_fingerprint has verified magic, version,
 * parameters and the exact size that file_size derives from them.
 */
#include "fingerprint.h"

#include <cmath>
#include <cstring>
#include "shared/helpers/whole_file.h"

namespace tavrin::printkeep {

std::string Fingerprint::cell() const {
    const auto* p = reinterpret_cast<const char*>(header.cell);
    // strnlen caps the scan at kNameBytes, so a name filling all 80 bytes with no zero still ends
    // there.
    return std::string(p, strnlen(p, kNameBytes));
}

namespace {

// A tuning value of exactly 0 selects the default 0.5; any other value is used as given and
// range-checked in check_params.
double min_patch_share(const double tuning[6]) { return tuning[0] == 0.0 ? kDefaultMinPatchShare : tuning[0]; }

size_t grid_cells(const FingerprintParams& p) { return size_t(p.grid_rows) * size_t(p.grid_cols); }
size_t pooled_cells(const FingerprintParams& p) {
    return size_t(p.grid_rows / p.pool_rows) * size_t(p.grid_cols / p.pool_cols);
}
size_t patch_count(const FingerprintParams& p) { return size_t(p.patch_rows) * size_t(p.patch_cols); }

size_t file_size(const FingerprintParams& p) {
    // The exact byte count of a file; decode rejects any size that differs from it.
    return sizeof(FingerprintHeader) + grid_cells(p) + pooled_cells(p) * sizeof(Single) +
           patch_count(p) * sizeof(PatchStats);
}

// Each pooled cell is the mean of its pool of blocks; one masked block masks it, as
// one masked extract cell masks its block.
void pool_grid(Fingerprint& fp) {
    const auto& p = fp.header.params;
    const int pr = p.grid_rows / p.pool_rows, pc = p.grid_cols / p.pool_cols;
    fp.pooled.assign(size_t(pr) * size_t(pc), 0.0f);
    for (int r = 1; r <= pr; ++r)
        for (int c = 1; c <= pc; ++c) {
            float sum = 0;
            bool masked = false;
            for (int i = 0; i < p.pool_rows; ++i)
                for (int j = 0; j < p.pool_cols; ++j) {
                    // With 2x2 pools, pooled cell (r, c) reads blocks at rows 2r-1..2r and columns
                    // 2c-1..2c, so a 64x64 grid gives 32x32 pooled cells.
                    const Byte v = fp.block((r - 1) * p.pool_rows + i + 1, (c - 1) * p.pool_cols + j + 1);
                    masked = masked || v == kMaskedBlock;
                    // The masked value 64 is added too, but a masked cell's sum is discarded
                    // below.
                    sum += float(v);
                }
            fp.pooled[size_t(r - 1) * size_t(pc) + size_t(c - 1)] =
                masked ? kMaskedPooled : sum / float(p.pool_rows * p.pool_cols);
        }
}

// Mean and deviation of every patch over its unmasked cells, so the comparison
// program can normalise a correlation without walking the patch again.
void patch_statistics(Fingerprint& fp, double share) {
    const auto& p = fp.header.params;
    // area counts every cell of a patch, masked or not, so the share test measures unmasked cells
    // against the full patch.
    const int area = p.patch_height * p.patch_width;
    fp.patches.assign(patch_count(p), PatchStats{0, 0, 0});
    fp.header.usable_patches = 0;
    for (int u = 1; u <= p.patch_rows; ++u)
        for (int v = 1; v <= p.patch_cols; ++v) {
            double sum = 0, sum2 = 0;
            int n = 0;
            for (int i = 0; i < p.patch_height; ++i)
                for (int j = 0; j < p.patch_width; ++j) {
                    // Patch (u, v) covers pooled rows u..u+patch_height-1. check_params makes
                    // patch_rows = pooled rows - patch_height + 1, so with 32 pooled rows and
                    // height 16 there are 17 positions, and the last one ends on row 32.
                    const float x = fp.pooled_cell(u + i, v + j);
                    if (x == kMaskedPooled) continue;
                    sum += x;
                    sum2 += double(x) * x;
                    ++n;
                }
            PatchStats& s = fp.patches[size_t(u - 1) * size_t(p.patch_cols) + size_t(v - 1)];
            // With 16x16 patches and share 0.5 a patch needs at least 128 unmasked cells. A
            // skipped patch keeps the zero stats, with count 0 marking it unusable.
            if (n < 2 || double(n) < share * area) continue;  // too little pattern to compare
            const double mean = sum / n;
            // Clamped because sum2/n - mean^2 can round slightly below zero, and sqrt of a
            // negative gives NaN.
            const double var = std::max(0.0, sum2 / n - mean * mean);
            s = PatchStats{Single(mean), Single(std::sqrt(var)), Long(n)};
            ++fp.header.usable_patches;
        }
}

template <class T>
void append(std::vector<Byte>& out, const T* data, size_t count) {
    const auto* b = reinterpret_cast<const Byte*>(data);
    // Copies the in-memory bytes as they are; this matches the file layout only through the
    // little-endian and size assertions of the format header.
    out.insert(out.end(), b, b + count * sizeof(T));
}

}  // namespace

Long check_params(const FingerprintParams& p, const double tuning[6]) {
    const Long all[8] = {p.grid_rows, p.grid_cols, p.patch_rows, p.patch_cols,
                         p.patch_height, p.patch_width, p.pool_rows, p.pool_cols};
    for (Long v : all)
        if (v <= 0) return kBadParameters;
    // The grid must fit in the 256x256 image, since make_fingerprint reads image rows at a stride
    // of kImageSide.
    if (p.grid_rows > kImageSide || p.grid_cols > kImageSide) return kBadParameters;
    if (p.grid_rows % p.pool_rows != 0 || p.grid_cols % p.pool_cols != 0) return kBadParameters;
    const Long pr = p.grid_rows / p.pool_rows, pc = p.grid_cols / p.pool_cols;
    if (p.patch_height > pr || p.patch_width > pc) return kBadParameters;
    // The patch counts must equal the number of offsets a patch can take across the pooled grid,
    // so every patch lies inside it.
    if (p.patch_rows != pr - p.patch_height + 1 || p.patch_cols != pc - p.patch_width + 1) return kBadParameters;
    const double share = min_patch_share(tuning);
    // Written as a negated test so that a NaN share, which fails every comparison, is rejected
    // too.
    if (!(share > 0.0 && share <= 1.0)) return kBadParameters;
    return kFingerprintSaved;
}

Long make_fingerprint(const FingerprintParams& params, const double tuning[6], const Byte cell[kNameBytes],
                      const Byte* image, Fingerprint& out) {
    if (Long r = check_params(params, tuning); r != kFingerprintSaved) return r;
    Fingerprint fp;
    std::memcpy(fp.header.magic, kMagic, sizeof kMagic);
    fp.header.version = kVersion;
    fp.header.params = params;
    std::memcpy(fp.header.tuning, tuning, sizeof fp.header.tuning);
    std::memcpy(fp.header.cell, cell, kNameBytes);
    fp.header.pooled_rows = params.grid_rows / params.pool_rows;
    fp.header.pooled_cols = params.grid_cols / params.pool_cols;
    fp.grid.resize(grid_cells(params));
    for (int a = 1; a <= params.grid_rows; ++a)
        for (int b = 1; b <= params.grid_cols; ++b) {
            const Byte v = image[size_t(a - 1) * kImageSide + size_t(b - 1)];
            // Returning here leaves `out` unassigned, so the caller's fingerprint is unchanged on
            // kBadImage.
            if (v > kMaskedBlock) return kBadImage;
            fp.grid[size_t(a - 1) * size_t(params.grid_cols) + size_t(b - 1)] = v;
            // masked_blocks starts at 0 because the header is value-initialised.
            if (v == kMaskedBlock) ++fp.header.masked_blocks;
        }
    pool_grid(fp);
    patch_statistics(fp, min_patch_share(tuning));
    out = std::move(fp);
    return kFingerprintSaved;
}

std::vector<Byte> encode_fingerprint(const Fingerprint& fp) {
    std::vector<Byte> out;
    out.reserve(file_size(fp.header.params));
    append(out, &fp.header, 1);
    append(out, fp.grid.data(), fp.grid.size());
    append(out, fp.pooled.data(), fp.pooled.size());
    append(out, fp.patches.data(), fp.patches.size());
    return out;
}

bool check_fingerprint(const Byte* bytes, size_t size, FingerprintHeader& header, std::string& error) {
    if (size < sizeof(FingerprintHeader)) {
        error = "fingerprint file too short for its header";
        return false;
    }
    std::memcpy(&header, bytes, sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) {
        error = "not a fingerprint file";
        return false;
    }
    if (header.version != kVersion) {
        error = "unknown fingerprint version " + std::to_string(header.version);
        return false;
    }
    const auto& p = header.params;
    // The header is packed: its doubles are copied out before they are read.
    double tuning[6];
    std::memcpy(tuning, header.tuning, sizeof tuning);
    // The stored pooled sizes must agree with the parameters, because pooled_cell indexes with
    // header.pooled_cols.
    if (check_params(p, tuning) != kFingerprintSaved || header.pooled_rows != p.grid_rows / p.pool_rows ||
        header.pooled_cols != p.grid_cols / p.pool_cols) {
        error = "fingerprint file has unusable parameters";
        return false;
    }
    // Checked only after the parameters pass, so file_size works on positive values, and the
    // copies in decode_fingerprint stay inside the buffer.
    if (size != file_size(p)) {
        error = "fingerprint file is " + std::to_string(size) + " bytes, expected " + std::to_string(file_size(p));
        return false;
    }
    return true;
}

bool decode_fingerprint(const std::vector<Byte>& bytes, Fingerprint& out, std::string& error) {
    Fingerprint fp;
    if (!check_fingerprint(bytes.data(), bytes.size(), fp.header, error)) return false;
    const auto& p = fp.header.params;
    size_t at = sizeof(FingerprintHeader);
    fp.grid.assign(bytes.begin() + long(at), bytes.begin() + long(at + grid_cells(p)));
    at += grid_cells(p);
    fp.pooled.resize(pooled_cells(p));
    std::memcpy(fp.pooled.data(), bytes.data() + at, fp.pooled.size() * sizeof(Single));
    at += fp.pooled.size() * sizeof(Single);
    fp.patches.resize(patch_count(p));
    std::memcpy(fp.patches.data(), bytes.data() + at, fp.patches.size() * sizeof(PatchStats));
    out = std::move(fp);
    return true;
}

bool read_fingerprint(const std::string& path, Fingerprint& out, std::string& error) {
    std::string reason;
    const std::optional<std::string> text = read_whole_file(path, reason);
    if (!text) {
        error = "cannot open fingerprint file " + path + ": " + reason;
        return false;
    }
    const std::vector<Byte> bytes(text->begin(), text->end());
    if (!decode_fingerprint(bytes, out, error)) {
        // The path is appended so that a decode failure names the rejected file.
        error += " (" + path + ")";
        return false;
    }
    return true;
}

}  // namespace tavrin::printkeep
