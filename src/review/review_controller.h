#pragma once
// Visual confirmation without its widgets: the review driver (`vcheck`), the
// candidate on show, the operator's decisions (Match, confirm, don't match, add to
// library, don't add, Next extract), the score log and the recording of identity
// merges. It works on shared state, the project queries, the UI port and the review
// view; the window only forwards its events here.
//
// Every review procedure catches its own faults: a message "Error in <procedure>: <"
// description ">, any matches will be saved", then the program ends through
// UiPort::end_program, whose end hook applies the pending merges.
#include <QDateTime>
#include <functional>
#include "review/review_pictures.h"
#include "review/review_state.h"
#include "review/review_view.h"
#include "shared/database/project_database.h"
#include "shared/database/project_queries.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"

namespace tavrin {

struct ReviewContext {
    SharedState& state;
    ProjectDatabase& db;
    ProjectQueries& queries;
    UiPort& ui;
    ReviewView& view;
    // The time written to the score log.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

class ReviewController {
public:
    explicit ReviewController(ReviewContext context);

    // Opens the work list (vcheck_records) and sets vcheck_calls to 0: the whole list
    // from q_vcheck_list (visual confirm), or one item from q_vcheck_item (real-time
    // ident.: the saved cell, or with "combine" its animal ID).
    void open_work_list();
    void open_work_list_for_item(const QString& key);

    // Loads the next item to review; ends the program when the work list is done.
    // Opens the whole work list first when no list was opened.
    void vcheck();

    // Candidates and decisions.
    void vscAnimList_change();
    void cmdMatch_click();
    void cmdSetupChoice_click();
    void cmdContinue_click();
    void cmdSkip_click();

    ReviewPictures& pictures() { return pictures_; }
    const ReviewState& review() const { return r_; }
    ReviewState& review() { return r_; }

    static QString error_text(const QString& procedure, const QString& description);

private:
    template <class Body>
    void guarded(const char* procedure, Body&& body);
    [[noreturn]] void error_exit(const QString& procedure, const QString& description);

    bool combine() const;
    void vcheck_body();
    void show_candidate();
    void setup_choice();
    void ask_decision();
    void decide(const QString& automatch);
    void confirm_match();
    void select_pending_row(int row);
    void select_candidate_rank(int rank);
    void load_work_list(std::vector<VcheckRow> rows);
    void reload_work_list();
    void move_to_next_letter();

    ReviewContext c_;
    ReviewState r_;
    ReviewPictures pictures_;
};

}  // namespace tavrin
