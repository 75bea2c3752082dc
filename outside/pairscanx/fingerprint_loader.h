#pragma once
// Reads a fingerprint file written by printkeep into the block image pairscanx
// compares.
#include <string>
#include "scan_run.h"

namespace tavrin::pairscanx {

bool load_fingerprint_blocks(const std::string& path, BlockSource& out, std::string& error);

}  // namespace tavrin::pairscanx
