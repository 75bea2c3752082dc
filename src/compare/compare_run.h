#pragma once
// One comparison run: what every driver of a Start press (or of a saved extract in
// real-time ident.) shares. It holds the shared state, the UI port, the progress
// display, the database and the control values, and records which pending cells
// were taken into a comparison batch, so that ChangePtoV moves exactly those.
#include <QSet>
#include <QString>
#include <vector>
#include "compare/compare_options.h"
#include "compare/compare_progress.h"
#include "compare/compare_queries.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"

namespace tavrin {

class CompareRun {
public:
    // `queries` must have been prepared (prepare_queries of the Start press).
    CompareRun(SharedState& state, UiPort& ui, CompareProgress& progress, ProjectDatabase& db,
               ProjectQueries& queries, CompareOptions options)
        : state(state), ui(ui), progress(progress), queries(db, queries), options(std::move(options)) {}

    SharedState& state;
    UiPort& ui;
    CompareProgress& progress;
    CompareQueries queries;
    CompareOptions options;

    // Records a pending cell as compared in this run (once, in order).
    void mark_compared(const QString& cell) {
        if (!compared_set_.contains(cell)) {
            compared_set_.insert(cell);
            compared_.push_back(cell);
        }
    }
    const std::vector<QString>& compared_cells() const { return compared_; }

    // Path of a results file in the run's work folder.
    QString results_path(const QString& aspect, const QString& side, const QString& letter) const;

private:
    std::vector<QString> compared_;
    QSet<QString> compared_set_;
};

}  // namespace tavrin
