#include "compare/results_intake.h"

#include <QFile>
#include <QSqlQuery>
#include <QVariant>
#include "compare/batched_insert.h"
#include "compare/cell_directory.h"
#include "compare/distribution_sums.h"
#include "compare/pair_orientation.h"
#include "compare/results_lines.h"
#include "compare/standardise.h"
#include "shared/helpers/read_a_line.h"

namespace tavrin {

namespace {

QByteArray read_whole_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};  // a missing file is an empty one
    return f.readAll();
}

void clear_pretemp(const QSqlDatabase& db, const QString& aspect_side) {
    QSqlQuery q = prepare_or_throw(db, QStringLiteral("DELETE FROM pretemp WHERE AspectSide = :pAspectSide"),
                                   "q_clear_pretemp");
    q.bindValue(QStringLiteral(":pAspectSide"), aspect_side);
    exec_or_throw(q, "q_clear_pretemp");
}

}  // namespace

IntakeReport load_results(CompareRun& run, const QString& aspect, const QString& side, const QString& letter) {
    IntakeReport report;
    const QString path = run.results_path(aspect, side, letter);
    const QString aspect_side = aspect + side;
    const bool test_run = run.state.in_test_run;
    QSqlDatabase& db = run.queries.database();

    CellDirectory cells(run.state, db);
    DistributionSums sums(db, letter);
    BatchedInsert insert_pretemp(db, QStringLiteral("pretemp"),
                                 {QStringLiteral("pname"), QStringLiteral("fname"), QStringLiteral("score"),
                                  QStringLiteral("AspectSide")},
                                 "q_insert_pretemp");
    const QVariant aspect_side_value(aspect_side);

    const QByteArray data = read_whole_file(path);
    const std::string_view bytes(data.constData(), size_t(data.size()));
    std::size_t pos = 0;
    std::string_view text;
    ResultsBlock block = ResultsBlock::None;
    while (read_a_line(bytes, pos, text)) {
        const QByteArrayView raw(text.data(), qsizetype(text.size()));
        ++report.lines;
        ResultsLine line = classify_results_line(raw);
        switch (line.kind) {
        case ResultsLine::Kind::Skip: continue;
        case ResultsLine::Kind::Header: block = line.block; continue;
        case ResultsLine::Kind::Malformed:
            if (report.malformed++ == 0 && report.unknown_cells == 0) report.first_bad_line = QString::fromUtf8(raw);
            continue;
        case ResultsLine::Kind::Pair: break;
        }

        auto first = cells.find(line.first);
        auto second = cells.find(line.second);
        if (!first || !second) {
            if (report.unknown_cells++ == 0 && report.malformed == 0) report.first_bad_line = QString::fromUtf8(raw);
            continue;
        }
        ++report.pairs;

        if (!test_run) {
            if (same_animal(*first, *second)) {
                ++report.same_animal;
                continue;
            }
            sums.add_left(line.first, line.score);
            sums.add_right(line.second, line.score);
        }
        if (!(line.score > 0)) continue;

        const bool swapped = pair_is_swapped(block, line.first, line.second);
        insert_pretemp.add({swapped ? second->cell_no : first->cell_no, swapped ? first->cell_no : second->cell_no,
                            tagged_score(line.score, swapped), aspect_side_value});
        ++report.stored;
    }

    insert_pretemp.flush();
    sums.flush();
    return report;
}

IntakeReport add_results_to_tables(CompareRun& run, const QString& aspect, const QString& side,
                                   const QString& letter) {
    const QString path = run.results_path(aspect, side, letter);
    run.progress.set_caption(QStringLiteral("adding ") + letter + QStringLiteral(" type results for ") + aspect +
                             QStringLiteral(" ") + side + QStringLiteral(" to distribution and pretemp tables"));
    const QString aspect_side = aspect + side;
    QSqlDatabase& db = run.queries.database();

    ProjectDatabase::Transaction tx(run.queries.project());
    // Rows left by an intake that never finished must not mix with this file's.
    clear_pretemp(db, aspect_side);
    IntakeReport report = load_results(run, aspect, side, letter);
    report.candidates = standardise(run, aspect, side, letter);
    clear_pretemp(db, aspect_side);
    tx.commit();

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
