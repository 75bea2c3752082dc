#include "review/resolve_id_merges.h"
#include <QSet>

namespace tavrin {

namespace {

QString key(const QString& id) { return id.toCaseFolded(); }

// One pass of the merges over a single ID.
QString one_pass(const std::vector<IdMerge>& merges, QString id) {
    for (const IdMerge& m : merges)
        if (key(id) == key(m.old_id)) id = m.surviving_id;
    return id;
}

// Repeated passes until the ID stays; a pass sequence that comes back to an ID it
// has seen stops there, so a contrived cycle still ends in one answer.
QString end_state(const std::vector<IdMerge>& merges, const QString& id) {
    QSet<QString> seen{key(id)};
    QString current = id;
    for (;;) {
        const QString next = one_pass(merges, current);
        if (key(next) == key(current) || seen.contains(key(next))) return next;
        seen.insert(key(next));
        current = next;
    }
}

}  // namespace

ResolvedMerges resolve_id_merges(const std::vector<IdMerge>& merges) {
    ResolvedMerges out;
    QSet<QString> done, survivors;
    auto consider = [&](const QString& id) {
        if (done.contains(key(id))) return;
        done.insert(key(id));
        const QString final_id = end_state(merges, id);
        if (key(final_id) != key(id)) out.renames.push_back({id, final_id});
    };
    for (const IdMerge& m : merges) {
        consider(m.old_id);
        consider(m.surviving_id);
    }
    for (const IdMerge& m : merges) {
        const QString s = end_state(merges, m.surviving_id);
        if (!survivors.contains(key(s))) {
            survivors.insert(key(s));
            out.survivors.push_back(s);
        }
    }
    return out;
}

}  // namespace tavrin
