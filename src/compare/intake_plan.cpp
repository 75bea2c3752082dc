/*
 * Builds, without writing to the database, the plan for taking in one results file.
 * read_intake_plan reads the file, classifies each line once, looks up all the cells in one batch,
 * then walks the lines under their current block header, counting them, gathering role statistics
 * and pending cells, and keeping one best tagged score per pair. leave_out_taken then drops what
 * an earlier intake already took in.
 */
#include "compare/intake_plan.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include "compare/cell_directory.h"
#include "compare/image_name.h"
#include "compare/pair_orientation.h"
#include "compare/results_lines.h"
#include "shared/helpers/read_a_line.h"

namespace tavrin {

namespace {

// A file that cannot be opened yields no lines, so the plan takes in nothing rather than failing.
QByteArray read_whole_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};  // a missing file is an empty one
    return f.readAll();
}

// The best tagged score of each pair, the pairs in (pname, fname) order.
std::vector<BestPair> best_of_each_pair(std::vector<BestPair> rows) {
    // The sort is stable, so each pair keeps the fields of its first row and only maxscore is
    // raised; e.g. rows (4,9,0.3) then (4,9,0.7) merge into (4,9,0.7) with the first row's
    // both_pending.
    std::stable_sort(rows.begin(), rows.end(), [](const BestPair& a, const BestPair& b) {
        return a.pname != b.pname ? a.pname < b.pname : a.fname < b.fname;
    });
    std::vector<BestPair> best;
    for (const BestPair& r : rows) {
        if (!best.empty() && best.back().pname == r.pname && best.back().fname == r.fname)
            best.back().maxscore = std::max(best.back().maxscore, r.maxscore);
        else
            best.push_back(r);
    }
    return best;
}

}  // namespace

IntakePlan read_intake_plan(CompareRun& run, const QString& aspect, const QString& side, const QString& letter) {
    IntakePlan plan;
    plan.aspect = aspect;
    plan.side = side;
    plan.letter = letter;
    plan.file_name = results_file_name(aspect, side, letter);
    IntakeReport& report = plan.report;
    const bool test_run = run.state.in_test_run;

    const QByteArray data = read_whole_file(run.results_path(aspect, side, letter));

    CellDirectory cells(run.state, run.queries.database(), &run.cell_names());
    QHash<QString, int> stat_index;
    // Interns each distinct name once so that stat lines carry small indexes; a name seen again
    // returns its first index.
    auto stat_name = [&](const QString& name) {
        auto it = stat_index.constFind(name);
        if (it != stat_index.constEnd()) return *it;
        const int k = int(plan.stat_names.size());
        plan.stat_names.push_back(name);
        stat_index.insert(name, k);
        return k;
    };
    std::vector<BestPair> rows;
    QSet<int> pending;

    const std::string_view bytes(data.constData(), size_t(data.size()));
    std::size_t pos = 0;
    std::string_view text;
    // Every line classified once; the cells they name are looked up together before
    // the lines are taken.
    struct Read {
        QByteArrayView raw;
        ResultsLine line;
    };
    std::vector<Read> lines;
    {
        std::vector<QString> named;
        while (read_a_line(bytes, pos, text)) {
            const QByteArrayView raw(text.data(), qsizetype(text.size()));
            lines.push_back({raw, classify_results_line(raw)});
            const ResultsLine& line = lines.back().line;
            if (line.kind != ResultsLine::Kind::Pair) continue;
            named.push_back(line.first);
            named.push_back(line.second);
        }
        cells.prefetch(named);
    }
    ResultsBlock block = ResultsBlock::None;
    for (const auto& [raw, line] : lines) {
        ++report.lines;
        switch (line.kind) {
        case ResultsLine::Kind::Skip: continue;
        case ResultsLine::Kind::Header: block = line.block; continue;
        case ResultsLine::Kind::Malformed:
            // first_bad_line keeps the earliest bad line of either kind: it is set only while
            // neither counter has counted one yet.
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

        const bool both_pending = block == ResultsBlock::PendingPending;
        // Pending-role cell numbers, 0 for a library cell: with no header or under pending-library
        // the first name is pending, under library-pending the second, and under pending-pending
        // both.
        const int pending_first = block == ResultsBlock::LibraryPending ? 0 : first->cell_no;
        const int pending_second = block == ResultsBlock::LibraryPending || both_pending ? second->cell_no : 0;
        for (int no : {pending_first, pending_second})
            if (no != 0) pending.insert(no);

        // In a test run, same-animal pairs are kept and no statistics are gathered; only the
        // candidate rows below are built.
        if (!test_run) {
            if (same_animal(*first, *second)) {
                ++report.same_animal;
                continue;
            }
            plan.stat_lines.push_back(
                {stat_name(line.first), stat_name(line.second), line.score, pending_first, pending_second});
        }
        // Only positive scores become candidates; a NaN score also fails this test.
        if (!(line.score > 0)) continue;

        // Rows are stored with the pending cell as pname, and the tag records whether that meant
        // swapping the file's order.
        const bool swapped = pair_is_swapped(block, line.first, line.second);
        rows.push_back({swapped ? second->cell_no : first->cell_no, swapped ? first->cell_no : second->cell_no,
                        tagged_score(line.score, swapped), both_pending});
        ++report.stored;
    }

    // pending was a set, so each cell appears once; sorting gives the ascending order that
    // pending_cells is declared to hold.
    plan.pending_cells.assign(pending.begin(), pending.end());
    std::sort(plan.pending_cells.begin(), plan.pending_cells.end());
    plan.pairs = best_of_each_pair(std::move(rows));
    const QString dot_letter = QStringLiteral(".") + letter;
    for (const BestPair& p : plan.pairs)
        for (int no : {p.pname, p.fname})
            if (!plan.names.contains(no)) {
                const QString cell = cells.name_of(no);
                plan.names.insert(no, IntakeCellNames(cell, image_name_of_cell(cell), cell + dot_letter));
            }
    return plan;
}

void IntakePlan::leave_out_taken(const QSet<int>& taken) {
    if (taken.isEmpty()) return;
    // A line was counted before when every pending cell it names was taken in: a
    // pending-pending pair with one newly pending cell is new (an uninterrupted run
    // would have compared that cell with the other as a library-side cell).
    auto taken_or_none = [&](int no) { return no == 0 || taken.contains(no); };
    const size_t lines_before = stat_lines.size();
    // Example with taken = {5}: a line with pending cells (5, 0) goes, but one with (5, 7) stays
    // because cell 7 is new.
    std::erase_if(stat_lines, [&](const StatLine& l) {
        return taken_or_none(l.pending_first) && taken_or_none(l.pending_second);
    });
    // A pair goes when its pname was taken, and a pending-pending pair only when its fname was
    // taken too.
    std::erase_if(pairs, [&](const BestPair& p) {
        return taken.contains(p.pname) && (!p.both_pending || taken.contains(p.fname));
    });
    report.taken_before += (long long)(lines_before - stat_lines.size());
}

}  // namespace tavrin
