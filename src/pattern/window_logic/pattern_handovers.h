#pragma once
// Where the pattern window meets the extraction loop: its two hand-over slots.
#include <functional>

namespace tavrin {

class PatternWindow;

// Fills the slots `edge_distance_map` and `show_extract` with the pattern window's
// entries. The window must outlive the slots.
void fill_pattern_handovers(std::function<void()>& edge_distance_map, std::function<void()>& show_extract,
                            PatternWindow& window);

}  // namespace tavrin
