#pragma once
// Derived copies of the fingerprints' detail codes (what load_fingerprint_blocks makes
// of a fingerprint file), kept in <fingerprint folder>/.detailcache/<cell> with the
// size, modification and change times, file number and device of the fingerprint
// file they were made from. A comparison reads every library fingerprint once per
// pending batch; the copy spares it the detail, which costs more than the reading.
// A fingerprint that differs in any of these, or a copy of another version or layout
// or a damaged one, is read and prepared again and its copy made anew. Runs side by
// side never take half a copy: a copy shorter than its header says, or whose codes do
// not match its check, is not taken. Where no copy can be written, the fingerprint is
// simply prepared every time. The folder holds nothing else and may be deleted at any
// time.
#include <string>
#include "scan_run.h"

namespace tavrin::pairscanx {

// The block image of the fingerprint file at `path`, as load_fingerprint_blocks gives
// it, through its copy.
bool load_blocks_cached(const std::string& path, BlockSource& out, std::string& error);

// Where the copy of the fingerprint file at `path` lies.
std::string detail_copy_path(const std::string& path);

}  // namespace tavrin::pairscanx
