#pragma once
// Reads a fingerprint file written by printkeep into the block image pairscanx
// compares.
#include <cstdint>
#include <string>
#include <vector>
#include "scan_run.h"

namespace tavrin::pairscanx {

// The comparison works on the detail of a fingerprint's block grid
// (shared/block_detail.h), not on the means as they are: light and shade across a
// flank correlate for any two animals. The detail's clipped range is spread over 0..63
// again, so the correlation sums keep their bounds; masked blocks (64) stay masked.
std::vector<std::uint8_t> detail_blocks(const std::vector<std::uint8_t>& blocks, int rows, int cols);

// The file's block grid as detail_blocks gives it.
bool load_fingerprint_blocks(const std::string& path, BlockSource& out, std::string& error);

}  // namespace tavrin::pairscanx
