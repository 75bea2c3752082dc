#pragma once
// Writes the recorded identity merges into table `encounter`.
//
// A confirmed match records its merge in table recorded_merges in the transaction of
// its scorelog row, so no confirmed merge depends on the program ending normally.
#include <QString>
#include "shared/database/project_database.h"
#include "shared/database/project_queries.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"

namespace tavrin {

// Records a confirmed match: its scorelog row and its merge, in one transaction.
void record_confirmed_match(ProjectDatabase& db, ProjectQueries& queries, const ScorelogEntry& log,
                            const IdMerge& merge);

// Takes every recorded merge out of the database and applies them, chains resolved
// (resolve_id_merges): encounters and mother references of each replaced ID take the
// ID they end under, and the surviving animals are marked AutoMatched. One
// transaction: a failure leaves the database as it was, merges still recorded (and
// throws DatabaseError). Applying again changes nothing. Without an open database or
// a recorded merge nothing is written.
void apply_id_merges(ProjectDatabase& db, ProjectQueries& queries);

// The merges confirmed in this run as lines "old -> surviving", for messages.
QString describe_id_merges(const SharedState& state);

// apply_id_merges for the paths that end the program: a failure cannot be handed
// back, so the operator is told (the merges stay recorded in the database and are
// applied when it is next opened). Returns whether they were written.
bool apply_id_merges_or_report(const SharedState& state, ProjectDatabase& db, ProjectQueries& queries, UiPort& ui);

}  // namespace tavrin
