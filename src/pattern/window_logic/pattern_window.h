#pragma once
// The pattern window: what the main window does with an accepted extract. show_extract
// shows it, runs the numerics and opens the spot tools (or saves at once); the handlers
// of the spot controls edit the spots, place the seeds and save the extract files; in
// real-time identification the save goes on to the comparisons and the review.
// Headless: it draws through PatternView and talks to the operator through UiPort.
#include <functional>
#include <memory>
#include <optional>
#include "extract_record.h"
#include "pattern/bit_map.h"
#include "pattern/key_point_generator.h"
#include "pattern_view.h"
#include "real_time_steps.h"
#include "spot_stage_port.h"

namespace tavrin {

struct SharedState;
struct PatternWorkspace;
class UiPort;

// Mouse buttons and shift states as the picture handlers take them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;
inline constexpr int kShiftKey = 1;
inline constexpr int kCtrlKey = 2;
inline constexpr int kAltKey = 4;

// Scroll bar ranges.
inline constexpr int kAvgDepthMin = 1;
inline constexpr int kAvgDepthMax = 100;

// What the pattern window needs of the run around it.
struct PatternWindowLinks {
    std::function<ExtractRecord*()> record;  // the picture on screen; null when there is none
    std::function<int()> extract_number;     // ordinal of this extract in the run
    std::function<int()> extract_total;      // pictures in the run
    std::function<bool()> real_time;         // "real-time ident." (optInField) chosen
    std::function<bool()> combine;           // "combine" (chkComb) ticked
    std::shared_ptr<SpotStagePort> spot_stage;
    RealTimeSteps real_time_steps;
    KeyPointJob key_points;
};

class PatternWindow {
public:
    PatternWindow(SharedState& state, PatternWorkspace& workspace, UiPort& ui, PatternView& view,
                  PatternWindowLinks links);

    // The extraction loop's hand-overs.
    void edge_distance_map();
    void show_extract();

    // Handlers of the main window's spot controls. Events that arrive while the spot
    // stage or a save is running (they let waiting events in) change nothing.
    void hscAvgDepth_change(int value);
    void hscLimitSpots_change(int value);
    void cmdToggleSpots_click();
    void picExtract_mouse_down(int button, int shift, double x, double y);
    void picProcess_mouse_down(int button, int shift, double x, double y);
    void cmdSeed_click();
    void cmdSaveExtract_click();

    // State the handlers keep.
    int counted_spots() const { return limit_value_; }  // v, the value of hscLimitSpots
    int limit_spots_max() const { return limit_max_; }
    int avg_depth() const { return avg_depth_; }
    bool spot_tools_open() const { return tools_open_; }
    const std::optional<DilationImages>& dilation() const { return dilation_; }

    PatternWindowLinks& links() { return links_; }

private:
    bool busy() const { return stage_running_ || saving_; }
    void run_spot_stage(int depth);
    void run_spot_stage_once(int depth);
    void set_limit_max(int max);
    void set_limit_value(int value);
    void limit_spots_changed();
    void toggle_spots();
    void draw_counted_spots();
    void show_spot_count();
    void place_seeds_and_dilate();
    void save_extract();
    void real_time_follow_on(ExtractRecord& record);
    void run_step(const RealTimeSteps::Step& step, const QString& piece);
    [[noreturn]] void missing(const QString& piece);

    SharedState& state_;
    PatternWorkspace& ws_;
    UiPort& ui_;
    PatternView& view_;
    PatternWindowLinks links_;

    int limit_value_ = 0;
    int limit_max_ = 0;
    int avg_depth_ = 100;
    std::optional<int> pending_depth_;  // a depth asked for while the stage ran
    bool tools_open_ = false;
    bool stage_running_ = false;
    bool saving_ = false;
    std::optional<DilationImages> dilation_;
};

}  // namespace tavrin
