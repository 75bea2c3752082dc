#include "compare/earlier_results.h"

#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "compare/compare_queries.h"
#include "compare/finished_results.h"
#include "compare/intake_plan.h"
#include "compare/results_file.h"
#include "compare/taken_cells.h"
#include "compare/write_turn.h"

namespace tavrin {

namespace {

// The digests the earlier version recorded for a file name; none in a project that
// version never took anything into.
QStringList earlier_digests(const QSqlDatabase& db, const QString& results_file) {
    QSqlQuery q = prepare_or_throw(
        db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'taken_results'"),
        "taken_results");
    exec_or_throw(q, "taken_results");
    if (!q.next()) return {};
    q = prepare_or_throw(db, QStringLiteral("SELECT digest FROM taken_results WHERE results_file = :pFile"),
                         "taken_results");
    q.bindValue(QStringLiteral(":pFile"), results_file);
    exec_or_throw(q, "taken_results");
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

// How many of the cells are pending ("P") now.
int still_pending(const QSqlDatabase& db, const std::vector<int>& cell_nos) {
    QSqlQuery q = prepare_or_throw(db, QStringLiteral("SELECT 1 FROM cells WHERE cell_no = :pCell AND AutoMatch = 'P'"),
                                   "q_pending_cell_no");
    int n = 0;
    for (int no : cell_nos) {
        q.bindValue(QStringLiteral(":pCell"), no);
        exec_or_throw(q, "q_pending_cell_no");
        if (q.next()) ++n;
        q.finish();
    }
    return n;
}

}  // namespace

bool take_over_earlier_record(const QSqlDatabase& db, const QString& path, const QString& results_file,
                              const std::vector<int>& pending_cells) {
    const QStringList digests = earlier_digests(db, results_file);
    if (digests.isEmpty()) return false;
    const QString digest = QString::fromLatin1(results_digest(path));
    if (digest.isEmpty() || !digests.contains(digest)) return false;
    record_taken_cells(db, results_file, pending_cells);
    QSqlQuery q = prepare_or_throw(
        db, QStringLiteral("DELETE FROM taken_results WHERE results_file = :pFile AND digest = :pDigest"),
        "taken_results");
    q.bindValue(QStringLiteral(":pFile"), results_file);
    q.bindValue(QStringLiteral(":pDigest"), digest);
    exec_or_throw(q, "taken_results");
    return true;
}

LeftResults settle_left_results(CompareRun& run, const QString& aspect, const QString& side, const QString& letter) {
    const QString path = run.results_path(aspect, side, letter);
    if (!QFile::exists(path)) return LeftResults::None;
    const QString file_name = results_file_name(aspect, side, letter);
    QSqlDatabase& db = run.queries.database();
    const QByteArray digest = results_digest(path);
    // A file that cannot be read is taken in as an empty one, as before.
    if (digest.isEmpty() || results_finished(db, file_name, digest)) return LeftResults::Whole;

    const IntakePlan plan = read_intake_plan(run, aspect, side, letter);
    int pending = 0;
    {
        WriteTurn turn(run.queries.project(), run.ui, run.progress);
        const bool taken = !run.state.in_test_run && take_over_earlier_record(db, path, file_name, plan.pending_cells);
        pending = taken ? 0 : still_pending(db, plan.pending_cells);
        if (pending == 0) {
            mark_results_finished(db, file_name, digest);
            turn.commit();
            return LeftResults::Whole;
        }
    }

    const QString aside = path + QStringLiteral(".unfinished");
    QString what = QStringLiteral("renamed to %1").arg(aside);
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
        const int err = errno;
        what = QStringLiteral("could not be renamed to %1 (%2)").arg(aside, QString::fromLocal8Bit(std::strerror(err)));
        if (!QFile::remove(path)) what += QStringLiteral(" nor deleted");
        else what += QStringLiteral(" and was deleted");
    }
    run.ui.message(QStringLiteral("The results file %1 was left by an earlier version of the program, which may have "
                                  "been cut off while writing it, so it was not taken in: it was %2. Its %3 pending "
                                  "cell(s) stay pending (\"P\") and are compared again.")
                       .arg(path, what)
                       .arg(pending),
                   MsgButtons::Ok, MsgIcon::Exclamation);
    return LeftResults::SetAside;
}

}  // namespace tavrin
