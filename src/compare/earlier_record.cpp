#include "compare/earlier_record.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include "compare/cell_directory.h"
#include "compare/compare_queries.h"
#include "compare/finished_results.h"
#include "compare/results_file.h"
#include "compare/taken_cells.h"
#include "compare/write_turn.h"
#include "pattern/extract_paths.h"
#include "shared/database/temp_rows_sql.h"

namespace tavrin {

namespace {

// The digests the record holds for a file name; none in a project that version never
// took anything into.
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

void drop_earlier_rows(const QSqlDatabase& db, const QString& results_file) {
    QSqlQuery q = prepare_or_throw(db, QStringLiteral("DELETE FROM taken_results WHERE results_file = :pFile"),
                                   "taken_results");
    q.bindValue(QStringLiteral(":pFile"), results_file);
    exec_or_throw(q, "taken_results");
}

// When the record's last intake of the file ran, as that version wrote it (local
// time, to the second); invalid when it did not say.
QDateTime last_intake(const QSqlDatabase& db, const QString& results_file) {
    QSqlQuery q = prepare_or_throw(
        db, QStringLiteral("SELECT max(date_time) FROM taken_results WHERE results_file = :pFile"), "taken_results");
    q.bindValue(QStringLiteral(":pFile"), results_file);
    exec_or_throw(q, "taken_results");
    return q.next() ? QDateTime::fromString(q.value(0).toString(), Qt::ISODate) : QDateTime();
}

// The last time the cell was extracted: its drawing file and extract files are
// written then. Invalid when it has none.
QDateTime last_extracted(const CompareRun& run, const QString& cell) {
    const QString& data = run.state.folders.data_folder;
    if (data.isEmpty() || !cell_name_error(cell).isEmpty()) return {};
    const QString library = normalised_library_name(run.state.settings.library_name);
    QStringList paths = {data + QStringLiteral("savedraw/") + cell, raw_extract_path(data, cell),
                         sift_key_path(data, cell), fingerprint_path(data, cell)};
    if (library_name_error(library).isEmpty()) paths << compnew_file_path(data, library, cell);
    QDateTime last;
    for (const QString& path : paths) {
        const QDateTime written = QFileInfo(path).lastModified();
        if (written.isValid() && (!last.isValid() || written > last)) last = written;
    }
    return last;
}

// What an intake of the file wrote for one pending cell.
struct Traces {
    QString cell;
    int cell_no = 0;
    bool counted = false;    // its `distribution` row of the letter has counted scores
    bool candidate = false;  // `temp` has a candidate row of it in the pending role
    // Extracted again after the record's last intake: whatever it holds of the cell
    // is of an earlier extract, and this one was never compared.
    bool extracted_since = false;
    bool taken() const { return !extracted_since && counted && candidate; }
    bool unclear() const { return !extracted_since && counted != candidate; }
};

bool has_row(QSqlQuery& q) {
    exec_or_throw(q, "traces of an earlier intake");
    const bool found = q.next();
    q.finish();
    return found;
}

std::vector<Traces> traces_of(CompareRun& run, const std::vector<QString>& pending, const QString& letter,
                              const QDateTime& intake) {
    const QSqlDatabase& db = run.queries.database();
    const char* what = "traces of an earlier intake";
    QSqlQuery counted = prepare_or_throw(
        db, QStringLiteral("SELECT 1 FROM distribution WHERE filename = :pFilename AND Ln + Rn > 0"), what);
    // Through the indexes of temp: its rows by picture and pname, and the few others.
    QSqlQuery as_pname = prepare_or_throw(
        db,
        QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM temp WHERE" TAVRIN_PNAME_ROWS(":pPname") ")"
                       " OR EXISTS (SELECT 1 FROM temp WHERE pname = :pPname AND" TAVRIN_STRAY_ROWS ")"),
        what);
    QSqlQuery as_fname = prepare_or_throw(
        db,
        QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM temp WHERE" TAVRIN_PNAME_ROWS(":pPname") "AND fname = :pFname)"
                       " OR EXISTS (SELECT 1 FROM temp WHERE pname = :pPname AND" TAVRIN_STRAY_ROWS "AND fname = :pFname)"),
        what);
    const QString dot_letter = QStringLiteral(".") + letter;
    CellDirectory cells(run.state, db, &run.cell_names());
    cells.prefetch(pending);

    std::vector<Traces> out;
    for (const QString& cell : pending) {
        const std::optional<CellDirectory::Cell> found = cells.find(cell);
        Traces t{cell, found ? found->cell_no : 0};
        counted.bindValue(QStringLiteral(":pFilename"), cell + dot_letter);
        t.counted = has_row(counted);
        as_pname.bindValue(QStringLiteral(":pPname"), cell + dot_letter);
        t.candidate = has_row(as_pname);
        // To the second the intake was written with: a cell saved in that second
        // counts as extracted before it.
        const QDateTime extracted = last_extracted(run, cell);
        t.extracted_since = intake.isValid() && extracted.isValid() && extracted > intake.addSecs(1);
        out.push_back(std::move(t));
    }
    // A pending-pending pair is stored once, under the cell whose name sorts first (as
    // the intake orders them): the other cell's candidate row is found under the name
    // of a partner that sorts before it and was taken in with it.
    for (Traces& t : out) {
        if (t.candidate || !t.counted || t.extracted_since) continue;
        for (const Traces& partner : out) {
            if (!partner.taken() || QString::compare(partner.cell, t.cell, Qt::CaseSensitive) >= 0) continue;
            as_fname.bindValue(QStringLiteral(":pPname"), partner.cell + dot_letter);
            as_fname.bindValue(QStringLiteral(":pFname"), t.cell);
            if (has_row(as_fname)) {
                t.candidate = true;
                break;
            }
        }
    }
    return out;
}

QString listed(const std::vector<const Traces*>& cells) {
    constexpr size_t kShown = 12;
    QStringList names;
    for (size_t i = 0; i < cells.size() && i < kShown; ++i)
        names << cells[i]->cell + (cells[i]->counted ? QStringLiteral(" (scores counted, no candidate rows)")
                                                     : QStringLiteral(" (candidate rows, no scores counted)"));
    if (cells.size() > kShown) names << QStringLiteral("and %1 more").arg(qulonglong(cells.size() - kShown));
    return names.join(QStringLiteral(", "));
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

bool settle_earlier_record(CompareRun& run, const QString& aspect, const QString& aspect_letter, const QString& side,
                           const QString& letter) {
    // A test run compares the library again on purpose and keeps no record.
    if (run.state.in_test_run) return true;
    const QString file_name = results_file_name(aspect, side, letter);
    const QSqlDatabase& db = run.queries.database();
    if (earlier_digests(db, file_name).isEmpty() || QFile::exists(run.results_path(aspect, side, letter)))
        return true;

    // Every pending cell of the side, not only this press's batch: the cut press may
    // have taken another batch.
    const std::vector<QString> pending = run.queries.pending_cells(aspect_letter, side);
    const std::vector<Traces> traces = traces_of(run, pending, letter, last_intake(db, file_name));
    std::vector<const Traces*> unclear;
    for (const Traces& t : traces)
        if (t.unclear()) unclear.push_back(&t);

    bool unclear_taken = false;
    if (!unclear.empty()) {
        const MsgResult answer = run.ui.message(
            QStringLiteral("The results file %1 was taken in by an earlier version of the program, whose press was "
                           "cut off before the cells it compared moved on; the file is gone. Of the pending cells of "
                           "aspect %2, side %3 the project does not tell whether that press compared these %4: %5.\n\n"
                           "Yes: that press compared them, so their scores are in the tables and are not counted "
                           "again.\nNo: that press did not compare them (for example they were extracted again "
                           "since): they are compared as new.\nCancel: aspect %2, side %3 is not compared now; its "
                           "pending cells stay pending (\"P\") and the next press asks again.")
                .arg(run.results_path(aspect, side, letter), aspect, side)
                .arg(qulonglong(unclear.size()))
                .arg(listed(unclear)),
            MsgButtons::YesNoCancel, MsgIcon::Question);
        if (answer != MsgResult::Yes && answer != MsgResult::No) return false;
        unclear_taken = answer == MsgResult::Yes;
    }

    std::vector<int> taken;
    for (const Traces& t : traces)
        if (t.cell_no != 0 && (t.taken() || (t.unclear() && unclear_taken)))
            taken.push_back(t.cell_no);
    WriteTurn turn(run.queries.project(), run.ui, run.progress);
    record_taken_cells(db, file_name, taken);
    drop_earlier_rows(db, file_name);
    turn.commit();
    return true;
}

}  // namespace tavrin
