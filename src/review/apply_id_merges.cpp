#include "review/apply_id_merges.h"
#include <algorithm>

namespace tavrin {

namespace {

int recorded_merges(const SharedState& state) {
    // merge_count never exceeds the table; held to it all the same, so a damaged
    // count can never read past the end.
    return std::clamp(state.merge_count, 0, SharedState::kMaxMerges);
}

}  // namespace

void apply_id_merges(const SharedState& state, ProjectDatabase& db, ProjectQueries& queries) {
    const int count = recorded_merges(state);
    if (count == 0) return;
    ProjectDatabase::Transaction tx(db);
    for (int k = 0; k < count; ++k) {
        const IdMerge& m = state.id_merges[size_t(k)];
        queries.rename_id(m.old_id, m.surviving_id);
        queries.rename_mum_id(m.old_id, m.surviving_id);
        queries.mark_automatched(m.surviving_id);
    }
    tx.commit();
}

QString describe_id_merges(const SharedState& state) {
    QString out;
    for (int k = 0; k < recorded_merges(state); ++k) {
        const IdMerge& m = state.id_merges[size_t(k)];
        out += m.old_id + QStringLiteral(" -> ") + m.surviving_id + u'\n';
    }
    return out;
}

bool apply_id_merges_or_report(const SharedState& state, ProjectDatabase& db, ProjectQueries& queries, UiPort& ui) {
    QString error;
    try {
        apply_id_merges(state, db, queries);
        return true;
    } catch (const DatabaseError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    ui.message(QStringLiteral("The confirmed matches could not be written to the database, which is left as it "
                              "was:\n%1\n\nPlease note these identity merges (replaced ID -> surviving ID) and "
                              "make them again:\n%2")
                   .arg(error, describe_id_merges(state)),
               MsgButtons::Ok, MsgIcon::Critical);
    return false;
}

}  // namespace tavrin
