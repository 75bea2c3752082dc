#pragma once
// Writes the identity merges confirmed in this run into table `encounter`.
#include <QString>
#include "shared/database/project_database.h"
#include "shared/database/project_queries.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"

namespace tavrin {

// For every recorded pair, in the order of recording: encounters and mother
// references of the replaced ID take the surviving ID, and the surviving animal is
// marked AutoMatched. All pairs go in one transaction, so a failure leaves the
// database as it was (and throws DatabaseError); applying again changes nothing
// further. With no merge recorded nothing is written.
void apply_id_merges(const SharedState& state, ProjectDatabase& db, ProjectQueries& queries);

// The recorded merges as lines "old -> surviving", for messages.
QString describe_id_merges(const SharedState& state);

// apply_id_merges for the paths that end the program: a failure cannot be handed
// back, so the operator is told which merges are not in the database (they are
// still listed, so nothing is lost silently). Returns whether they were written.
bool apply_id_merges_or_report(const SharedState& state, ProjectDatabase& db, ProjectQueries& queries, UiPort& ui);

}  // namespace tavrin
