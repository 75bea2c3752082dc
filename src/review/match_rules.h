#pragma once
// The small rules of a confirmed match: the score on show and which ID survives.
#include <QDateTime>
#include <QString>
#include "shared/numeric_types.h"
#include "shared/shared_state.h"

namespace tavrin {

// The candidate's best score as shown and logged; raw scores above 1 are squeezed
// below 1 by 1 / (1 / (s + 0.1) + 1).
Single review_candidate_score(double max_of_score);

// The caption text of a score, "0.0000".
QString review_score_text(Single score);

struct MergeChoice {
    IdMerge merge;
    bool pending_takes_candidate_id = false;  // the item carries the candidate's ID from now on
};

// Which ID survives a confirmed match. The pending ID survives when the operator
// chose the pending picture's caption (red), when only the candidate's ID begins with
// a digit, or when the pending animal was photographed first; otherwise (also on the
// same date) the candidate's ID survives.
MergeChoice choose_surviving_id(const QString& pending_id, const QDateTime& pending_first_date,
                                const QString& candidate_id, const QDateTime& library_first_date,
                                bool pending_label_chosen);

}  // namespace tavrin
