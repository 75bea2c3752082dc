/*
 * Forwards the mode driver's entries to the review controller and to apply_id_merges_or_report.
 */
#include "review/review_session.h"
#include "review/apply_id_merges.h"

namespace tavrin {

// Members are built in the order they are declared (view_, controller_, events_), which the
// initialisers depend on.
ReviewSession::ReviewSession(SharedState& state, ProjectDatabase& db, ProjectQueries& queries, UiPort& ui,
                             QWidget& main_window)
    : state_(state),
      db_(db),
      queries_(queries),
      ui_(ui),
      view_(main_window),
      controller_({state, db, queries, ui, view_}),
      events_(view_, controller_) {}

void ReviewSession::vcheck() { controller_.vcheck(); }

// Opening the list for the key comes first, so the vcheck call that follows shows its first item.
void ReviewSession::review_item(const QString& key) {
    controller_.open_work_list_for_item(key);
    controller_.vcheck();
}

void fill_review_handovers(ModeHandovers& handovers, ReviewSession& session) {
    handovers.vcheck = session.vcheck_entry();
    handovers.apply_id_merges = session.apply_id_merges_entry();
}

void ReviewSession::apply_id_merges() { apply_id_merges_or_report(state_, db_, queries_, ui_); }

}  // namespace tavrin
