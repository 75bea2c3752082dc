#include "compare/change_p_to_v.h"

#include "compare/compare_frame.h"
#include "compare/write_turn.h"

namespace tavrin {

int change_p_to_v(CompareRun& run) {
    CompareLoop& loop = run.state.compare_loop;
    for (const AspectListRow& row : loaded_aspects(run.state)) {
        loop.loop_aspect = row.aspect;
        if (row.aspect == QLatin1String("Skin")) break;
        loop.loop_aspect_letter = row.aspect_letter;
        run.state.settings.cell_type = row.cell_type;
        run.state.settings.pattern = row.pattern;
        for (const QString& side : sides_of(row, false)) loop.loop_side = side;
    }

    // Exactly the cells compared in this run: a cell the drivers compared is never
    // left pending to be compared (and counted in the statistics) again, and a cell
    // that turned pending meanwhile is not moved uncompared. A cell one of whose
    // comparisons failed stays pending: the next press makes that one, and the record
    // of what was taken in keeps the others from counting twice.
    int moved = 0;
    WriteTurn tx(run.queries.project(), run.ui, run.progress);
    for (const QString& cell : run.compared_cells())
        if (!run.held_pending(cell) && run.queries.move_pending_to_visual(cell)) ++moved;
    tx.commit();
    return moved;
}

}  // namespace tavrin
