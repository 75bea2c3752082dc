#include "compare/earlier_results.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include "compare/compare_queries.h"
#include "compare/earlier_record.h"
#include "compare/finished_results.h"
#include "compare/intake_plan.h"
#include "compare/results_file.h"
#include "compare/taken_cells.h"
#include "compare/write_turn.h"
#include "shared/database/first_opening.h"

namespace tavrin {

namespace {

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

bool all_taken(const QSqlDatabase& db, const QString& results_file, const std::vector<int>& cell_nos) {
    const QSet<int> taken = taken_cells(db, results_file);
    return std::all_of(cell_nos.begin(), cell_nos.end(), [&](int no) { return taken.contains(no); });
}

// The version just before the finished mark wrote every results file under a
// temporary name and renamed it whole. A file is that version's when the project had
// its layout at this version's first opening and the file was written before it.
bool written_whole_before(const QSqlDatabase& db, const QString& path) {
    const std::optional<FirstOpening> first = read_first_opening(db);
    if (!first || first->layout != ProjectLayout::PerCellRecord || !first->when.isValid()) return false;
    // File times come from a coarser clock than the opening's: a file of the last
    // seconds before it is not vouched for.
    constexpr qint64 kClockMargin = 2;
    const QDateTime written = QFileInfo(path).lastModified();
    return written.isValid() && written.toUTC() < first->when.addSecs(-kClockMargin);
}

// Renames `from` to `to` unless `to` exists. 0 when done, else the system's error.
int rename_keeping_target(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: the press holds the lock of this
    // aspect and side, so no other press names files here meanwhile.
    if (QFile::exists(QFile::decodeName(to))) return EEXIST;
    return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Moves the file aside under the first free "<path>.unfinished" or
// "<path>.<n>.unfinished": an earlier one set aside under that name stays as it is.
QString set_aside(const QString& path) {
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1;; ++n) {
        const QString aside = n == 1 ? path + QStringLiteral(".unfinished")
                                     : path + QStringLiteral(".%1.unfinished").arg(n);
        const int error = rename_keeping_target(from, QFile::encodeName(aside));
        if (error == 0) return QStringLiteral("renamed to %1").arg(aside);
        if (error == EEXIST && n < 1000) continue;
        QString what = QStringLiteral("could not be renamed to %1 (%2)")
                           .arg(aside, QString::fromLocal8Bit(std::strerror(error)));
        return what + (QFile::remove(path) ? QStringLiteral(" and was deleted") : QStringLiteral(" nor deleted"));
    }
}

}  // namespace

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
        const bool vouched =
            (!run.state.in_test_run && take_over_earlier_record(db, path, file_name, plan.pending_cells)) ||
            all_taken(db, file_name, plan.pending_cells) || written_whole_before(db, path);
        pending = vouched ? 0 : still_pending(db, plan.pending_cells);
        if (pending == 0) {
            mark_results_finished(db, file_name, digest);
            turn.commit();
            return LeftResults::Whole;
        }
    }

    run.ui.message(QStringLiteral("The results file %1 was left by an earlier version of the program, which may have "
                                  "been cut off while writing it, so it was not taken in: it was %2. Its %3 pending "
                                  "cell(s) stay pending (\"P\") and are compared again.")
                       .arg(path, set_aside(path))
                       .arg(pending),
                   MsgButtons::Ok, MsgIcon::Exclamation);
    return LeftResults::SetAside;
}

}  // namespace tavrin
