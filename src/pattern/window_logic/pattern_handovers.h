#pragma once
// Where the pattern window meets the run around it: the extraction loop's two hand-over
// slots, and the real-time steps taken from the comparison and review hand-overs.
#include <functional>
#include "real_time_steps.h"

namespace tavrin {

class PatternWindow;

// Fills the slots `edge_distance_map` and `show_extract` with the pattern window's
// entries. The window must outlive the slots.
void fill_pattern_handovers(std::function<void()>& edge_distance_map, std::function<void()>& show_extract,
                            PatternWindow& window);

// The real-time steps from the program's hand-overs, copied as they are now: call it
// after every subsystem has filled its slots. An empty slot stays empty and is
// reported when real-time identification reaches it.
RealTimeSteps real_time_steps(const std::function<void()>& compare_old_style,
                              const std::function<void()>& compare_new_style,
                              const std::function<void()>& compare_legcodes,
                              const std::function<void()>& compare_sift_keys, const std::function<void()>& ChangePtoV,
                              std::function<void(const QString&, const QString&)> open_vcheck_item,
                              const std::function<void()>& vcheck);

}  // namespace tavrin
