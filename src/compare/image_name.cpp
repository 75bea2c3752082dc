/*
 * Cuts a cell name down to its photograph's name: 7 trailing characters go when a side mark occurs
 * anywhere in it, else 3; a name too short gives empty.
 */
#include "compare/image_name.h"

namespace tavrin {

QString image_name_of_cell(const QString& cell) {
    static const char* const kMarks[] = {".RW", ".RL", ".LW", ".LL"};
    qsizetype cut = 3;
    for (const char* mark : kMarks) {
        if (cell.contains(QLatin1String(mark), Qt::CaseSensitive)) {
            cut = 7;
            break;
        }
    }
    if (cell.size() < cut) return {};
    return cell.left(cell.size() - cut);
}

}  // namespace tavrin
