#pragma once
// Turns a list of recorded identity merges into the renames that give their end
// state in one step, so that merges applied together never depend on their order.
#include <QString>
#include <vector>
#include "shared/shared_state.h"

namespace tavrin {

struct ResolvedMerges {
    // Each ID that is replaced, with the ID it ends under; no target is itself
    // replaced, so the renames can run in any order.
    std::vector<IdMerge> renames;
    // The IDs that carry merged animals afterwards (to be marked AutoMatched).
    std::vector<QString> survivors;
};

// The merges are applied in order, as a pass that renames every ID equal to a pair's
// replaced ID (IDs compared without regard to case, as the database does), and the
// pass is repeated until nothing changes: the resolved renames give that end state
// at once. So (A->B) then (C->A) sends C to B, not to the vanished A.
ResolvedMerges resolve_id_merges(const std::vector<IdMerge>& merges);

}  // namespace tavrin
