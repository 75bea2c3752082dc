#include "compare/press_refusal.h"

namespace tavrin {

QString press_refusal_message(const PressLocks::Refusal& refusal) {
    if (!refusal.held_elsewhere())
        return QStringLiteral("The comparison lock file %1 cannot be made, so nothing was compared and the pending "
                              "cells stay pending (\"P\"). Reason: %2.")
            .arg(refusal.lock_path, refusal.error);
    return QStringLiteral("Another comparison is running on aspect %1, side %2 of this project (%3). This press "
                          "would use the same results files and was refused: nothing was compared. Start the "
                          "program again when the other comparison has finished.")
        .arg(refusal.side.aspect, refusal.side.side,
             refusal.holder.isEmpty() ? QStringLiteral("another program instance") : refusal.holder);
}

QString press_refusal_caption(const PressLocks::Refusal& refusal) {
    if (!refusal.held_elsewhere()) return QStringLiteral("comparison not started: its lock file cannot be made");
    return QStringLiteral("comparison refused: another one is running on aspect %1, side %2")
        .arg(refusal.side.aspect, refusal.side.side);
}

}  // namespace tavrin
