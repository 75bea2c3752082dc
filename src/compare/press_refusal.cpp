/*
 * Builds the operator's texts for a press that stops before comparing. Each refusal text picks one
 * of two wordings by held_elsewhere, that is, by whether the refusal carries a system error. The
 * batch size texts have fixed wording apart from the quoted input.
 */
#include "compare/press_refusal.h"

#include <QFileInfo>

namespace tavrin {

QString press_refusal_message(const PressLocks::Refusal& refusal) {
    // A non-empty error means the lock file itself could not be opened, so the message gives the
    // system's reason instead of a holder.
    if (!refusal.held_elsewhere())
        return QStringLiteral("The lock file %1 of the comparison on aspect %2, side %3 cannot be made, so nothing "
                              "was compared and the pending cells stay pending (\"P\"). Reason: %4.")
            .arg(refusal.lock_path, refusal.side.aspect, refusal.side.side, refusal.error);
    // When the holder wrote no note, the message says "another program instance".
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

QString press_refusal_reason(const PressLocks::Refusal& refusal) {
    // Only the lock file's name, without its folder, goes into the title.
    return QStringLiteral("its lock file %1 could not be made").arg(QFileInfo(refusal.lock_path).fileName());
}

QString bad_batch_size_message(const QString& text) {
    // The text the operator typed is quoted as given.
    return QStringLiteral("The batch size \"%1\" is not a whole number from 0 to 200; nothing was compared.")
        .arg(text);
}

QString bad_batch_size_caption() {
    return QStringLiteral("comparison not started: the batch size is not a whole number");
}

QString bad_batch_size_reason() { return QStringLiteral("the batch size is not a whole number from 0 to 200"); }

}  // namespace tavrin
