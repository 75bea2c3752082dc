#pragma once
// N_LISTMATCHES for key lists made once per extract (make_key_list), for callers that
// compare one extract with many: the same status and score as N_LISTMATCHES on the
// tables the lists were made from, without making the lists again for every pair.
// Safe to call from several threads at once.
#include "geometric_check.h"
#include "key_list.h"
#include "shared/numeric_types.h"

namespace tavrin::rankmill {

// Status as N_LISTMATCHES (MatchStatus); `score` is set only on kMatchOk. Pass the
// list with fewer key points first, as with N_LISTMATCHES.
Long listmatches_prepared(const KeyList& first, const KeyList& second, const VoteParams& params, double& score);

}  // namespace tavrin::rankmill
