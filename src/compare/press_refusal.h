#pragma once
// What the operator is told when a press is refused its aspects and sides: the
// message box text and the progress caption that stands behind it.
#include <QString>
#include "compare/press_lock.h"

namespace tavrin {

QString press_refusal_message(const PressLocks::Refusal& refusal);
QString press_refusal_caption(const PressLocks::Refusal& refusal);

}  // namespace tavrin
