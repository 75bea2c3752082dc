#pragma once
// One comparison run: what every driver of a Start press (or of a saved extract in
// real-time ident.) shares. It holds the shared state, the UI port, the progress
// display, the database and the control values, and records which pending cells
// were taken into a comparison batch, so that ChangePtoV moves exactly those.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>
#include "compare/compare_options.h"
#include "compare/compare_progress.h"
#include "compare/compare_queries.h"
#include "compare/names_lookup.h"
#include "compare/pair_workers.h"
#include "compare/press_lock.h"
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
    // Keeps a pending cell pending at the end of the run although another comparison
    // took it: one of its comparisons failed or was not made, and a cell moved on is
    // never compared again.
    void hold_pending(const QString& cell) { held_.insert(cell); }
    bool held_pending(const QString& cell) const { return held_.contains(cell); }

    // The worker threads of this run's pair comparisons, made at first use.
    PairWorkers& workers() {
        if (!workers_) workers_ = std::make_unique<PairWorkers>(options.threads);
        return *workers_;
    }

    // Path of a results file in the run's work folder.
    QString results_path(const QString& aspect, const QString& side, const QString& letter) const;

    // At its first call: checks the batch size, locks the aspects and sides this run
    // may compare (only the chosen one on a multi-core instance) and deletes what runs
    // cut off left beside their results files. When another press holds one of them the
    // operator is told and the program is ended; when the batch size is no number or a
    // lock file cannot be made the operator is told why. Then this and every later call
    // return false: nothing is compared.
    bool claim_press();
    // Why claim_press stopped this run before it compared anything, in words for the
    // title; empty while it may compare.
    const QString& not_run_reason() const { return not_run_reason_; }

    // The cell lookup's names and their cell numbers, made at first use: the intakes
    // of a run find their cells without asking the database.
    const QHash<NocaseName, int>& cell_names();

    // Pending cells whose names a results file cannot carry: reported once a run.
    bool first_report_of(const QString& cell) {
        if (reported_names_.contains(cell)) return false;
        reported_names_.insert(cell);
        return true;
    }

private:
    // The temporary results files of every held aspect and side: whatever wrote them
    // (a press cut off, or the outside program it left running) holds no lock there.
    void remove_cut_off_results() const;

    std::vector<QString> compared_;
    QSet<QString> compared_set_;
    QSet<QString> held_;
    std::unique_ptr<PairWorkers> workers_;
    PressLocks locks_;
    enum class Claim { NotYet, Held, Refused } claim_ = Claim::NotYet;
    QString not_run_reason_;
    QSet<QString> reported_names_;
    std::optional<QHash<NocaseName, int>> cell_names_;
};

}  // namespace tavrin
