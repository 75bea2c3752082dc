/*
 * Records confirmed matches and later writes them into the animal records. record_confirmed_match
 * stores a scorelog row with its merge, and apply_id_merges resolves chains of every recorded
 * merge, then renames IDs and mother IDs. apply_id_merges_or_report wraps that for paths that end
 * the program, turning an exception into a message.
 */
#include "review/apply_id_merges.h"
#include <algorithm>
#include "review/resolve_id_merges.h"

namespace tavrin {

void record_confirmed_match(ProjectDatabase& db, ProjectQueries& queries, const ScorelogEntry& log,
                            const IdMerge& merge) {
    // Both writes share one transaction; if either throws, commit is never reached.
    ProjectDatabase::Transaction tx(db);
    queries.insert_scorelog(log);
    queries.record_merge(merge);
    tx.commit();
}

void apply_id_merges(ProjectDatabase& db, ProjectQueries& queries) {
    // Read first, outside a transaction, so that the common case writes nothing.
    if (!db.is_open() || !queries.any_recorded_merge()) return;
    ProjectDatabase::Transaction tx(db);
    // The merges are taken inside the same transaction, so a failure before commit leaves them
    // recorded for the next opening.
    const ResolvedMerges resolved = resolve_id_merges(queries.take_recorded_merges());
    for (const IdMerge& r : resolved.renames) {
        queries.rename_id(r.old_id, r.surviving_id);
        // Mother references are renamed as well, so offspring keep pointing at the animal under
        // the ID it now ends with.
        queries.rename_mum_id(r.old_id, r.surviving_id);
    }
    for (const QString& id : resolved.survivors) queries.mark_automatched(id);
    tx.commit();
}

QString describe_id_merges(const SharedState& state) {
    QString out;
    // merge_count never exceeds the table; held to it all the same.
    const int count = std::clamp(state.merge_count, 0, SharedState::kMaxMerges);
    for (int k = 0; k < count; ++k) {
        const IdMerge& m = state.id_merges[size_t(k)];
        out += m.old_id + QStringLiteral(" -> ") + m.surviving_id + u'\n';
    }
    return out;
}

bool apply_id_merges_or_report(const SharedState& state, ProjectDatabase& db, ProjectQueries& queries, UiPort& ui) {
    QString error;
    try {
        apply_id_merges(db, queries);
        return true;
    } catch (const DatabaseError& e) {
        // Other std::exception types give their what() text, decoded from the local 8-bit
        // encoding; anything else is not caught here.
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // The listed merges come from this run's SharedState, not from the rows read out of the
    // database.
    ui.message(QStringLiteral("The confirmed matches could not be written into the animal records, which are left as "
                              "they were:\n%1\n\nThe matches stay recorded in the project database and are written "
                              "the next time the program opens it. Confirmed in this run (replaced ID -> surviving "
                              "ID):\n%2")
                   .arg(error, describe_id_merges(state)),
               MsgButtons::Ok, MsgIcon::Critical);
    return false;
}

}  // namespace tavrin
