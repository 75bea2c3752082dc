#pragma once
// The byte images of one extract: the raw extract (and anim.pgm), the compnew block
// means and the fingerprint block image. Grids are 256 by 256, indexed (row, column).
#include <vector>
#include "file_layouts.h"
#include "shared/grid.h"

namespace tavrin {

// 65,536 bytes, row outer: round(fft_input), held to 0..255.
std::vector<Byte> raw_extract_bytes(const Grid<double>& fft_input);
// "P5 256 256 255 " followed by the raw extract bytes.
std::vector<Byte> pgm_bytes(const Grid<double>& fft_input);

// Block (a, b) of rows 4a-3..4a and columns 4b-3..4b at byte (a-1)*64 + (b-1): 255 when
// a cell is masked (mask not 0), else the rounded mean of the rounded cell values
// (fft_input with use_cell, else response_map). An unmasked cell is held to 0..254 so
// it can never read as masked.
std::vector<Byte> block_means(const Grid<double>& fft_input, const Grid<Single>& response_map,
                              const Grid<Integer>& mask, bool use_cell);

// The fingerprint image: 256 bytes a row, block (a, b) at byte (a-1)*256 + (b-1) holds
// round(f - 0.4) with f the Single sum of value/64 over the block (0..63), or 64 for a
// block with a masked cell; all other bytes 0.
std::vector<Byte> fingerprint_image(const Grid<double>& fft_input, const Grid<Single>& response_map,
                                    const Grid<Integer>& mask, bool use_cell);

}  // namespace tavrin
