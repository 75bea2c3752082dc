#include "pattern_handovers.h"

#include "pattern_window.h"

namespace tavrin {

void fill_pattern_handovers(std::function<void()>& edge_distance_map, std::function<void()>& show_extract,
                            PatternWindow& window) {
    edge_distance_map = [&window] { window.edge_distance_map(); };
    show_extract = [&window] { window.show_extract(); };
}

}  // namespace tavrin
