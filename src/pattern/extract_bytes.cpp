/*
 * Turns the working extract into byte images: the raw bytes, a PGM made of a fixed header plus
 * those bytes, and two images built over 4 by 4 blocks of cells. The block images share
 * block_masked and cell_value. A block with any masked cell gets a marker value instead of its
 * mean, and use_cell picks fft_input or the response map as the source.
 */
#include "extract_bytes.h"

#include <cstring>

namespace tavrin {

namespace {

double cell_value(const Grid<double>& fft_input, const Grid<Single>& response_map, bool use_cell, int r, int c) {
    return use_cell ? fft_input(r, c) : double(response_map(r, c));
}

// Block a covers rows 4a-3..4a: a = 1 gives rows 1..4, a = 64 gives rows 253..256. The scan stops
// at the first masked cell.
bool block_masked(const Grid<Integer>& mask, int a, int b) {
    for (int r = 4 * a - 3; r <= 4 * a; ++r)
        for (int c = 4 * b - 3; c <= 4 * b; ++c)
            if (mask(r, c) != 0) return true;
    return false;
}

}  // namespace

std::vector<Byte> raw_extract_bytes(const Grid<double>& fft_input) {
    std::vector<Byte> out(kExtractBytes);
    for (int i = 1; i <= 256; ++i)
        for (int j = 1; j <= 256; ++j) out[size_t(i - 1) * 256 + size_t(j - 1)] = clamp_to_byte(fft_input(i, j));
    return out;
}

std::vector<Byte> pgm_bytes(const Grid<double>& fft_input) {
    // A 15-byte header, so the PGM is 15 + 65,536 bytes long.
    std::vector<Byte> out(kPgmHeader, kPgmHeader + 15);
    const auto raw = raw_extract_bytes(fft_input);
    out.insert(out.end(), raw.begin(), raw.end());
    return out;
}

std::vector<Byte> block_means(const Grid<double>& fft_input, const Grid<Single>& response_map,
                              const Grid<Integer>& mask, bool use_cell) {
    std::vector<Byte> out(kBlockMeanBytes);
    for (int a = 1; a <= kBlockSide; ++a)
        for (int b = 1; b <= kBlockSide; ++b) {
            Byte v = kMaskedCellByte;
            if (!block_masked(mask, a, b)) {
                int sum = 0;
                for (int r = 4 * a - 3; r <= 4 * a; ++r)
                    for (int c = 4 * b - 3; c <= 4 * b; ++c)
                        sum += clamp_to_byte(cell_value(fft_input, response_map, use_cell, r, c), 254);
                v = Byte(round_half_even(sum / 16.0));
            }
            out[size_t(a - 1) * kBlockSide + size_t(b - 1)] = v;
        }
    return out;
}

std::vector<Byte> fingerprint_image(const Grid<double>& fft_input, const Grid<Single>& response_map,
                                    const Grid<Integer>& mask, bool use_cell) {
    std::vector<Byte> out(kExtractBytes, 0);
    for (int a = 1; a <= kBlockSide; ++a)
        for (int b = 1; b <= kBlockSide; ++b) {
            // 64, one above the largest value a block's sum can give.
            Byte v = 64;
            if (!block_masked(mask, a, b)) {
                Single f = 0;
                for (int r = 4 * a - 3; r <= 4 * a; ++r)
                    for (int c = 4 * b - 3; c <= 4 * b; ++c)
                        f += Single(cell_value(fft_input, response_map, use_cell, r, c) / 64.0);
                v = clamp_to_byte(double(f) - 0.4, 63);
            }
            out[size_t(a - 1) * 256 + size_t(b - 1)] = v;
        }
    return out;
}

}  // namespace tavrin
