#pragma once
// Stand-ins for what the pattern window works with: the picture record, the spot stage
// and a UI port whose event pump can play the operator's events.
#include <functional>
#include <optional>
#include <vector>
#include "pattern/pattern_workspace.h"
#include "pattern/wavelet_bank.h"
#include "pattern/window_logic/pattern_window.h"
#include "shared/shared_state.h"
#include "support/scripted_ui_port.h"

namespace tavrin::testing {

// The program's one workspace: planning the transforms and the bank is the slow part.
inline PatternWorkspace& workspace() {
    static PatternWorkspace* ws = [] {
        auto* w = new PatternWorkspace;
        calc_stripe_wavelet(w->fft, w->bank, 6, 6, 1, 0, 90, 90, 0.5, 3.0);
        return w;
    }();
    return *ws;
}

// A pump that can play the operator's events while a long step runs.
class EventUiPort : public ScriptedUiPort {
public:
    std::function<void()> on_pump;
    void pump_events() override {
        ScriptedUiPort::pump_events();
        if (on_pump) {
            auto f = std::move(on_pump);  // events play once
            f();
        }
    }
};

struct FakeRecord : ExtractRecord {
    QString cell_name = "FROG_0001HD";
    QString animal = "A1";
    std::optional<QString> next;
    std::vector<QString> stored;
    QString cell() const override { return cell_name; }
    QString id() const override { return animal; }
    std::optional<QString> next_id() const override { return next; }
    std::function<void(const QString&)> on_store;
    void store_automatch(const QString& code) override {
        stored.push_back(code);
        if (on_store) on_store(code);
    }
};

// Fills the table with fixed spots, as the real stage rebuilds it for every depth.
struct FakeSpotStage : SpotStagePort {
    std::vector<Spot> spots;
    std::vector<int> depths;
    int starts = 0;
    bool running = false;
    bool nested = false;

    void start_extract() override { ++starts; }
    SpotStagePictures run(SharedState& state, int depth, const std::function<void()>& pump) override {
        if (running) nested = true;
        running = true;
        depths.push_back(depth);
        pump();
        SpotTable& t = state.spot_table;
        t.spot_count = int(spots.size());
        for (int k = 1; k <= t.spot_count; ++k) t[k] = spots[size_t(k - 1)];  // no seed exclusions, as the real stage
        running = false;
        SpotStagePictures r;
        r.stripes = state.settings.pattern.contains("stripe");
        if (r.stripes) {
            r.skeleton = Grid<Byte>(kGridSize, kGridSize, 0);
            r.skeleton(10, 20) = 1;
            r.fill_preview = Grid<Byte>(kGridSize, kGridSize, 0);
            r.fill_preview(30, 40) = 1;
        }
        return r;
    }
};

}  // namespace tavrin::testing
