#pragma once
// One comparison run: what every driver of a Start press (or of a saved extract in
// real-time ident.) shares. It holds the shared state, the UI port, the progress
// display, the database and the control values, and records which pending cells
// were taken into a comparison batch, so that ChangePtoV moves exactly those.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>
#include "compare/compare_options.h"
#include "compare/compare_progress.h"
#include "compare/compare_queries.h"
#include "compare/pair_workers.h"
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

    // Results files (name, digest) that this run took in or found taken in already;
    // ChangePtoV drops their records once the cells have moved on.
    void note_taken(const QString& file_name, const QByteArray& digest) { taken_.emplace_back(file_name, digest); }
    const std::vector<std::pair<QString, QByteArray>>& taken_results() const { return taken_; }

    // The worker threads of this run's pair comparisons, made at first use.
    PairWorkers& workers() {
        if (!workers_) workers_ = std::make_unique<PairWorkers>(options.threads);
        return *workers_;
    }

    // Path of a results file in the run's work folder.
    QString results_path(const QString& aspect, const QString& side, const QString& letter) const;

private:
    std::vector<QString> compared_;
    QSet<QString> compared_set_;
    std::vector<std::pair<QString, QByteArray>> taken_;
    std::unique_ptr<PairWorkers> workers_;
};

}  // namespace tavrin
