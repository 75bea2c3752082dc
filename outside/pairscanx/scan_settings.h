#pragma once
// The settings file named on the command line (pairscan.ini, pairscan_head.ini): lines
// "key=value"; blank lines and lines starting with "#" or ";" are ignored. Keys:
//   coarse_range  pooled cells searched each way (0..8, default 2)
//   fine_range    blocks searched each way around the best pooled shift (0..4, default 1)
//   part_range    blocks each quarter may move from the whole grid's shift (0..4, default 1)
//   min_overlap   least overlapping share of the smaller unmasked area (0..1, default 0.5)
// A missing file gives the defaults; one that exists but cannot be read (a folder)
// gives nothing and a note naming it. Unknown keys and values out of range are
// reported in `notes` and leave the default in place.
#include <optional>
#include <string>
#include <vector>
#include "masked_correlation.h"

namespace tavrin::pairscanx {

ScanSettings parse_settings(const std::string& text, std::vector<std::string>& notes);
std::optional<ScanSettings> read_settings(const std::string& path, std::vector<std::string>& notes);

}  // namespace tavrin::pairscanx
