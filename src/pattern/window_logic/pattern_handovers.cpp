#include "pattern_handovers.h"

#include "pattern_window.h"

namespace tavrin {

void fill_pattern_handovers(std::function<void()>& edge_distance_map, std::function<void()>& show_extract,
                            PatternWindow& window) {
    edge_distance_map = [&window] { window.edge_distance_map(); };
    show_extract = [&window] { window.show_extract(); };
}

RealTimeSteps real_time_steps(const std::function<void()>& compare_old_style,
                              const std::function<void()>& compare_new_style,
                              const std::function<void()>& compare_legcodes,
                              const std::function<void()>& compare_sift_keys, const std::function<void()>& ChangePtoV,
                              std::function<void(const QString&, const QString&)> open_vcheck_item,
                              const std::function<void()>& vcheck) {
    RealTimeSteps s;
    s.compare_old_style = compare_old_style;
    s.compare_new_style = compare_new_style;
    s.compare_legcodes = compare_legcodes;
    s.compare_sift_keys = compare_sift_keys;
    s.ChangePtoV = ChangePtoV;
    s.open_vcheck_item = std::move(open_vcheck_item);
    s.vcheck = vcheck;
    return s;
}

}  // namespace tavrin
