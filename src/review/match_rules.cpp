/*
 * The score squeeze, its caption text and the choice of which ID survives a match.
 */
#include "review/match_rules.h"
#include "shared/helpers/isnum.h"

namespace tavrin {

Single review_candidate_score(double max_of_score) {
    Single s = Single(max_of_score);
    // Raw 1.5 gives 1 / (1 / 1.6 + 1) = 1 / 1.625, about 0.615; scores of 1 or less pass
    // unchanged.
    if (s > 1) s = Single(1.0 / (1.0 / (double(s) + 0.1) + 1.0));
    return s;
}

QString review_score_text(Single score) { return QString::number(double(score), 'f', 4); }

MergeChoice choose_surviving_id(const QString& pending_id, const QDateTime& pending_first_date,
                                const QString& candidate_id, const QDateTime& library_first_date,
                                bool pending_label_chosen) {
    // The three tests are or'd, so the operator's caption choice wins regardless of IDs or dates.
    const bool pending_survives = pending_label_chosen || (isnum(candidate_id) && !isnum(pending_id)) ||
                                  pending_first_date < library_first_date;
    if (pending_survives) return {{candidate_id, pending_id}, false};
    return {{pending_id, candidate_id}, true};
}

}  // namespace tavrin
