#pragma once
// Visual confirmation put together on the main window: the review logic, its view on
// the window's widgets and the forwarding of the operator's actions. The program
// keeps one for its whole run and hands its entries to the mode driver.
#include <QWidget>
#include <functional>
#include "review/review_controller.h"
#include "review/review_window_events.h"
#include "review/widget_review_view.h"
#include "shared/mode_handovers.h"

namespace tavrin {

class ReviewSession {
public:
    ReviewSession(SharedState& state, ProjectDatabase& db, ProjectQueries& queries, UiPort& ui, QWidget& main_window);

    ReviewController& controller() { return controller_; }
    WidgetReviewView& view() { return view_; }

    // The "Next image" step of visual confirm: the first call opens the work list,
    // then each call shows the next item.
    void vcheck();
    // Real-time ident.: review the cell just saved (with "combine", its animal ID).
    void review_item(const QString& key);
    // The end of every way the program ends: writes the recorded merges, or tells the
    // operator which could not be written.
    void apply_id_merges();

    std::function<void()> vcheck_entry() {
        return [this] { vcheck(); };
    }
    std::function<void()> apply_id_merges_entry() {
        return [this] { apply_id_merges(); };
    }

private:
    SharedState& state_;
    ProjectDatabase& db_;
    ProjectQueries& queries_;
    UiPort& ui_;
    WidgetReviewView view_;
    ReviewController controller_;
    ReviewWindowEvents events_;
};

// Fills the two review slots of the mode driver's hand-overs: `vcheck` and
// `apply_id_merges` (the program's end hook calls the latter). The session must
// outlive the hand-overs' use.
void fill_review_handovers(ModeHandovers& handovers, ReviewSession& session);

}  // namespace tavrin
