#include "compare/results_intake.h"

#include <QSqlQuery>
#include <QVariant>
#include <optional>
#include "compare/compare_queries.h"
#include "compare/distribution_sums.h"
#include "compare/earlier_record.h"
#include "compare/standardise.h"
#include "compare/taken_cells.h"
#include "compare/write_turn.h"

namespace tavrin {

namespace {

void clear_pretemp(const QSqlDatabase& db, const QString& aspect_side) {
    QSqlQuery q = prepare_or_throw(db, QStringLiteral("DELETE FROM pretemp WHERE AspectSide = :pAspectSide"),
                                   "q_clear_pretemp");
    q.bindValue(QStringLiteral(":pAspectSide"), aspect_side);
    exec_or_throw(q, "q_clear_pretemp");
}

// The statistics of the plan's lines, added in file order to the rows as they are
// now (another instance may have added to them since the plan was made). The sums
// are kept for standardise, which reads the same rows.
std::optional<DistributionSums> add_statistics(const QSqlDatabase& db, const IntakePlan& plan) {
    if (plan.stat_lines.empty()) return std::nullopt;
    std::optional<DistributionSums> kept(std::in_place, db, plan.letter);
    DistributionSums& sums = *kept;
    std::vector<int> rows;
    rows.reserve(plan.stat_names.size());
    sums.prefetch(plan.stat_names);
    for (const QString& name : plan.stat_names) rows.push_back(sums.row_of(name));
    for (const IntakePlan::StatLine& line : plan.stat_lines) {
        sums.add_left(rows[size_t(line.first)], line.score);
        sums.add_right(rows[size_t(line.second)], line.score);
    }
    sums.flush();
    return kept;
}

}  // namespace

IntakeReport add_results_to_tables(CompareRun& run, const QString& aspect, const QString& side,
                                   const QString& letter) {
    const QString path = run.results_path(aspect, side, letter);
    run.progress.set_caption(QStringLiteral("adding ") + letter + QStringLiteral(" type results for ") + aspect +
                             QStringLiteral(" ") + side + QStringLiteral(" to distribution and pretemp tables"));
    IntakePlan plan = read_intake_plan(run, aspect, side, letter);
    // A test run compares the library again on purpose and keeps no record.
    const bool recorded = !run.state.in_test_run && !plan.pending_cells.empty();
    QSqlDatabase& db = run.queries.database();
    QStringList warnings;

    {
        WriteTurn turn(run.queries.project(), run.ui, run.progress);
        plan.report.waited = turn.waited();
        // Read under the write lock: another instance may have taken in these cells
        // since the plan was made.
        if (recorded) {
            // A file the earlier version recorded as taken in (by name and content)
            // counts its cells as taken: the same comparison after a press it cut off.
            take_over_earlier_record(db, path, plan.file_name, plan.pending_cells);
            plan.leave_out_taken(taken_cells(db, plan.file_name));
        }
        plan.report.already_taken = plan.report.taken_before > 0 && !plan.changes_database();
        if (!plan.report.already_taken) {
            // Rows left by an intake of an earlier version that never finished.
            clear_pretemp(db, aspect + side);
            const std::optional<DistributionSums> sums = add_statistics(db, plan);
            plan.report.candidates = standardise(run, plan, warnings, sums ? &*sums : nullptr);
        }
        if (recorded) record_taken_cells(db, plan.file_name, plan.pending_cells);
        turn.commit();
    }
    IntakeReport report = plan.report;
    if (report.already_taken) return report;

    for (const QString& w : warnings) run.ui.message(w, MsgButtons::Ok, MsgIcon::Exclamation);
    const long long bad = report.malformed + report.unknown_cells;
    if (bad > 0) {
        run.ui.message(QStringLiteral("%1 line(s) of %2 could not be taken in (%3 not of the form "
                                      "cell,cell,score, %4 naming a cell that the database does not hold); "
                                      "the first was:\n%5")
                           .arg(bad)
                           .arg(path)
                           .arg(report.malformed)
                           .arg(report.unknown_cells)
                           .arg(report.first_bad_line),
                       MsgButtons::Ok, MsgIcon::Exclamation);
    }
    return report;
}

}  // namespace tavrin
