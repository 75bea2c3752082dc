#include "compare/carried_cells.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include "compare/cell_directory.h"
#include "compare/results_lines.h"

namespace tavrin {

namespace {

bool is_ascii(const QString& name) {
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Why each cell that a results line cannot carry is left out.
QHash<QString, QString> uncarried(CompareRun& run, const std::vector<QString>& cells) {
    QHash<QString, QString> why;
    std::vector<QString> to_check;
    for (const QString& cell : cells) {
        if (QString w = why_results_cannot_carry(cell); !w.isEmpty())
            why.insert(cell, w);
        else if (!is_ascii(cell))
            to_check.push_back(cell);
    }
    // A name whose stored bytes are not UTF-8 reads back as another name, which the
    // intake could not find again. Stored ASCII reads back as itself and any other
    // byte as a character past ASCII, so only such names need the database's word:
    // a library has tens of thousands of cells.
    if (to_check.empty()) return why;
    CellDirectory directory(run.state, run.queries.database());
    directory.prefetch(to_check);
    for (const QString& cell : to_check)
        if (!directory.find(cell)) why.insert(cell, QStringLiteral("bytes in the name that are not UTF-8"));
    return why;
}

}  // namespace

std::vector<QString> carried_cells(CompareRun& run, std::vector<QString> cells, CellSet set, const CompareLoop& loop) {
    const QHash<QString, QString> why = uncarried(run, cells);
    if (why.isEmpty()) return cells;

    QStringList told;
    std::erase_if(cells, [&](const QString& cell) {
        auto it = why.constFind(cell);
        if (it == why.constEnd()) return false;
        if (run.first_report_of(cell)) told << QStringLiteral("\"%1\": %2").arg(cell, *it);
        return true;
    });
    if (told.isEmpty()) return cells;
    const QString text =
        set == CellSet::Pending
            ? QStringLiteral("These pending cells of aspect %1, side %2 have names that a results file cannot carry, "
                             "so they were not compared and stay pending (\"P\"); the other cells are compared. "
                             "Rename them in the database to compare them:\n")
            : QStringLiteral("These library cells of aspect %1, side %2 have names that a results file cannot carry, "
                             "so they were left out of the comparison; the other cells are compared. Rename them in "
                             "the database to compare them with:\n");
    run.ui.message(text.arg(loop.loop_aspect, loop.loop_side) + told.join(u'\n'), MsgButtons::Ok,
                   MsgIcon::Exclamation);
    return cells;
}

}  // namespace tavrin
