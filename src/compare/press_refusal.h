#pragma once
// What the operator is told when a press stops before it compares anything: the
// message box text, the progress caption that stands behind it, and the reason the
// title gives once the press is over.
#include <QString>
#include "compare/press_lock.h"

namespace tavrin {

QString press_refusal_message(const PressLocks::Refusal& refusal);
QString press_refusal_caption(const PressLocks::Refusal& refusal);
// Why a press whose lock file could not be made did not run, as the title says it.
QString press_refusal_reason(const PressLocks::Refusal& refusal);

// A batch size that is not a whole number from 0 to 200.
QString bad_batch_size_message(const QString& text);
QString bad_batch_size_caption();
QString bad_batch_size_reason();

}  // namespace tavrin
