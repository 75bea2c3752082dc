/*
 * Runs the program's named SQL queries against one ProjectDatabase and turns their rows into plain
 * structs. sql_ maps each name to its text, built from query_texts at construction for the further
 * queries; prepare_queries adds the start queries for the chosen options. queries_ caches one
 * prepared forward-only QSqlQuery per name, made on first use. The cache is cleared by the release
 * hook just before the connection closes and again when the database generation changes after a
 * reopen. The typed methods call run with named binds, read columns by position, and use Finish so
 * that each read ends when the method returns.
 */
#include "shared/database/project_queries.h"

#include <QSqlError>
#include <algorithm>
#include <array>
#include "shared/database/query_texts.h"

namespace tavrin {

namespace {

// SQL NULL becomes an empty string, 0, false or an invalid date, so callers need not test for
// null.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
double number(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
Long whole(const QVariant& v) { return v.isNull() ? 0 : static_cast<Long>(v.toLongLong()); }
// Any non-zero number counts as true, so both 1 and -1 give true.
bool yes(const QVariant& v) { return !v.isNull() && v.toDouble() != 0.0; }
QDateTime date(const QVariant& v) {
    // Text that is not an ISO date also gives an invalid QDateTime.
    return v.isNull() ? QDateTime() : QDateTime::fromString(v.toString(), Qt::ISODate);
}
// Single values are bound as double.
QVariant single(Single s) { return QVariant(static_cast<double>(s)); }

// Ends a SELECT's read so that its lock is released at once.
struct Finish {
    QSqlQuery& q;
    // Runs on every exit, including an exception thrown while rows are read.
    ~Finish() { q.finish(); }
};

}  // namespace

ProjectQueries::ProjectQueries(ProjectDatabase& db) : db_(db) {
    // The hook drops the prepared queries before their connection closes; only the further queries
    // are built until prepare_queries is called.
    hook_token_ = db_.add_release_hook([this] { queries_.clear(); });
    build_all();
}

ProjectQueries::~ProjectQueries() {
    // The prepared queries are freed while the connection still exists, before the hook that
    // refers to this object is removed.
    queries_.clear();
    db_.remove_release_hook(hook_token_);
}

void ProjectQueries::prepare_queries(const QueryChoices& choices) {
    // choices_ and prepared_ must be set before build_all so that the start queries are built with
    // these options.
    choices_ = choices;
    prepared_ = true;
    build_all();
    // Drops queries prepared from older texts, then prepares every name at once, so a text that
    // fails to prepare throws here rather than mid-run.
    queries_.clear();
    for (const auto& [name, sql] : sql_) query(name.toUtf8().constData());
}

// A later build under the same name replaces the earlier text, so a start query can override a
// further query of that name.
void ProjectQueries::build(const char* name, const QString& sql) { sql_[QString::fromLatin1(name)] = sql; }

void ProjectQueries::build_all() {
    sql_.clear();
    for (const auto& [name, sql] : sql::further_queries()) build(name, QString::fromUtf8(sql));
    if (!prepared_) return;
    for (const auto& [name, sql] : sql::start_queries(choices_.pending_from_compids, choices_.combine,
                                                     choices_.show_crop))
        build(name, QString::fromUtf8(sql));
}

QSqlQuery& ProjectQueries::query(const char* name) {
    // After a reopen the generation differs, e.g. 1 when cached and 2 now, so the old statements
    // are discarded and prepared again on the new connection.
    if (generation_ != db_.generation()) {
        queries_.clear();
        generation_ = db_.generation();
    }
    const QString key = QString::fromLatin1(name);
    if (auto it = queries_.find(key); it != queries_.end()) return it->second;
    const auto sql = sql_.find(key);
    if (sql == sql_.end()) {
        // Before prepare_queries only the further queries exist, so a start-query name gives the
        // first message.
        if (!prepared_) throw DatabaseError(QStringLiteral("The query %1 is used before the queries were prepared.").arg(key));
        throw DatabaseError(QStringLiteral("The query %1 was not built for this run.").arg(key));
    }
    QSqlQuery q(db_.connection());
    // Forward-only suits the readers here, which read each row once in order.
    q.setForwardOnly(true);
    if (!q.prepare(sql->second))
        throw DatabaseError(QStringLiteral("Cannot prepare %1: %2").arg(key, q.lastError().text()));
    // The cached object is returned, so later calls under the same name rebind and rerun it.
    return queries_.emplace(key, std::move(q)).first->second;
}

QSqlQuery& ProjectQueries::run(const char* name, Binds binds) {
    QSqlQuery& q = query(name);
    // Parameters are bound by name, so each key must match a placeholder in that query's text.
    for (const auto& [param, value] : binds) q.bindValue(QString::fromLatin1(param), value);
    if (!q.exec()) {
        const QString error = q.lastError().text();
        // finish() before throwing, so a failed statement holds no read.
        q.finish();
        throw DatabaseError(QStringLiteral("Database error in %1: %2").arg(QString::fromLatin1(name), error));
    }
    // The query is left before its first row; the caller reads it and ends it with Finish.
    return q;
}

// ---------------------------------------------------------------- Start-press queries

std::vector<ImageRecord> ProjectQueries::images_to_extract() {
    // The columns are read by position, so their order must follow the query text; Finish ends the
    // read when the method returns.
    QSqlQuery& q = run("q_images_to_extract", {});
    Finish f{q};
    std::vector<ImageRecord> out;
    while (q.next()) {
        ImageRecord r;
        r.cell_no = whole(q.value(0));
        r.photo = text(q.value(1));
        r.image = text(q.value(2));
        r.image_no = whole(q.value(3));
        r.cell = text(q.value(4));
        r.id = text(q.value(5));
        r.side = text(q.value(6));
        r.facing = text(q.value(7));
        r.AutoMatch = text(q.value(8));
        r.off_square = number(q.value(9));
        r.pcb = number(q.value(10));
        r.scale = number(q.value(11));
        r.aspect = text(q.value(12));
        r.tagged = yes(q.value(13));
        r.comments = text(q.value(14));
        out.push_back(std::move(r));
    }
    return out;
}

namespace {
std::vector<CellRow> read_cells(QSqlQuery& q) {
    Finish f{q};
    std::vector<CellRow> out;
    while (q.next()) out.push_back({text(q.value(0)), text(q.value(1)), text(q.value(2))});
    return out;
}

// With combine on, the rows carry only the id, and the other fields stay empty.
std::vector<VcheckRow> read_vcheck(QSqlQuery& q, bool combine) {
    Finish f{q};
    std::vector<VcheckRow> out;
    while (q.next()) {
        VcheckRow r;
        r.id = text(q.value(0));
        if (!combine) {
            r.cell = text(q.value(1));
            r.photo = text(q.value(2));
            r.AutoMatch = text(q.value(3));
            r.side = text(q.value(4));
            r.facing = text(q.value(5));
            r.aspect = text(q.value(6));
            r.extension = text(q.value(7));
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<IdScore> read_id_scores(QSqlQuery& q) {
    Finish f{q};
    std::vector<IdScore> out;
    while (q.next()) out.push_back({text(q.value(0)), number(q.value(1))});
    return out;
}
}  // namespace

std::vector<CellRow> ProjectQueries::pending_cells(const QString& aspect_letter, const QString& side) {
    return read_cells(run("q_pending_cells", {{":pAspect_letter", aspect_letter}, {":pSide", side}}));
}

std::vector<CellRow> ProjectQueries::library_cells(const QString& aspect_letter, const QString& side) {
    return read_cells(run("q_library_cells", {{":pAspect_letter", aspect_letter}, {":pSide", side}}));
}

// All rows are read, but only the first is returned; no row gives nullopt.
std::optional<CellRow> ProjectQueries::pending_cell(const QString& aspect_letter, const QString& cell,
                                                    const QString& side) {
    auto rows = read_cells(
        run("q_pending_cell", {{":pAspect_letter", aspect_letter}, {":pCell", cell}, {":pSide", side}}));
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::vector<VcheckRow> ProjectQueries::vcheck_list() {
    return read_vcheck(run("q_vcheck_list", {}), choices_.combine);
}

std::vector<VcheckRow> ProjectQueries::vcheck_item(const QString& key) {
    // The same query name takes an ID when combine is on and a cell otherwise, matching the text
    // built from the same choice.
    if (choices_.combine) return read_vcheck(run("q_vcheck_item", {{":pID", key}}), true);
    return read_vcheck(run("q_vcheck_item", {{":pCell", key}}), false);
}

void ProjectQueries::vcheck_update(const QString& key, const QString& automatch) {
    if (choices_.combine)
        run("q_vcheck_update", {{":pID", key}, {":pAutoMatch", automatch}});
    else
        run("q_vcheck_update", {{":pCell", key}, {":pAutoMatch", automatch}});
}

void ProjectQueries::mark_automatched(const QString& id) { run("q_mark_automatched", {{":pID", id}}); }

std::vector<EncounterPhoto> ProjectQueries::encounter_photos(const QString& id) {
    QSqlQuery& q = run("q_encounter_photos", {{":pID", id}});
    Finish f{q};
    std::vector<EncounterPhoto> out;
    while (q.next())
        out.push_back({text(q.value(0)), text(q.value(1)), text(q.value(2)), date(q.value(3)), text(q.value(4)),
                       text(q.value(5)), text(q.value(6))});
    return out;
}

std::vector<IdScore> ProjectQueries::best_ids_for_pname(const QString& pname) {
    return read_id_scores(run("q_best_ids_for_pname", {{":pPname", pname}}));
}

std::vector<IdScore> ProjectQueries::best_ids_for_id(const QString& id) {
    return read_id_scores(run("q_best_ids_for_id", {{":pID", id}}));
}

// The score is bound as a double through single().
std::vector<TempPair> ProjectQueries::best_pair(const QString& id1, const QString& id2, Single score) {
    QSqlQuery& q = run("q_best_pair", {{":pID1", id1}, {":pID2", id2}, {":pScore", single(score)}});
    Finish f{q};
    std::vector<TempPair> out;
    while (q.next()) out.push_back({text(q.value(0)), text(q.value(1))});
    return out;
}

void ProjectQueries::rename_id(const QString& id1, const QString& id2) {
    run("q_rename_id", {{":pID1", id1}, {":pID2", id2}});
}

void ProjectQueries::rename_mum_id(const QString& id1, const QString& id2) {
    run("q_rename_mum_id", {{":pID1", id1}, {":pID2", id2}});
}

void ProjectQueries::record_merge(const IdMerge& merge) {
    run("q_record_merge", {{":pOldID", merge.old_id}, {":pSurvivingID", merge.surviving_id}});
}

bool ProjectQueries::any_recorded_merge() {
    // True only when a row exists and its first column is non-zero; NULL counts as zero.
    QSqlQuery& q = run("q_any_recorded_merge", {});
    Finish f{q};
    return q.next() && whole(q.value(0)) != 0;
}

std::vector<IdMerge> ProjectQueries::take_recorded_merges() {
    QSqlQuery& q = run("q_take_recorded_merges", {});
    Finish f{q};
    std::vector<std::pair<qlonglong, IdMerge>> rows;
    while (q.next()) rows.push_back({q.value(0).toLongLong(), {text(q.value(1)), text(q.value(2))}});
    // RETURNING gives the rows in no set order.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<IdMerge> out;
    for (auto& r : rows) out.push_back(std::move(r.second));
    return out;
}

void ProjectQueries::delete_temp_for_id(const QString& id) { run("q_delete_temp_for_id", {{":pID", id}}); }

// The rows of one pname go in two parts (query_texts.cpp), in one transaction.
void ProjectQueries::delete_marked_temp() {
    // If either statement throws, the transaction's destructor rolls back both.
    ProjectDatabase::Transaction tx(db_);
    run("q_delete_marked_temp", {});
    run("q_delete_marked_stray_temp", {});
    tx.commit();
}

void ProjectQueries::delete_temp_pname(const QString& pname) {
    // As in delete_marked_temp: both deletes take effect together or not at all.
    ProjectDatabase::Transaction tx(db_);
    run("q_delete_temp_pname", {{":pPname", pname}});
    run("q_delete_stray_temp_pname", {{":pPname", pname}});
    tx.commit();
}

void ProjectQueries::clear_pretemp(const QString& aspect_side) {
    run("q_clear_pretemp", {{":pAspectSide", aspect_side}});
}

std::optional<DistributionRow> ProjectQueries::distribution(const QString& filename) {
    QSqlQuery& q = run("q_distribution", {{":pFilename", filename}});
    Finish f{q};
    // Only the first row is used; no row gives nullopt.
    if (!q.next()) return std::nullopt;
    return DistributionRow{text(q.value(0)),   number(q.value(1)), number(q.value(2)), number(q.value(3)),
                           number(q.value(4)), number(q.value(5)), number(q.value(6))};
}

std::vector<TempRow> ProjectQueries::temp_all() {
    QSqlQuery& q = run("q_temp_all", {});
    Finish f{q};
    std::vector<TempRow> out;
    while (q.next())
        out.push_back({text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)), number(q.value(4))});
    return out;
}

void ProjectQueries::park_pending() { run("q_park_pending", {}); }
void ProjectQueries::unpark_pending() { run("q_unpark_pending", {}); }
void ProjectQueries::library_to_pending() { run("q_library_to_pending", {}); }
void ProjectQueries::pending_to_library() { run("q_pending_to_library", {}); }

std::optional<AspectRow> ProjectQueries::aspect(const QString& aspect) {
    QSqlQuery& q = run("q_aspect", {{":pAspect", aspect}});
    Finish f{q};
    if (!q.next()) return std::nullopt;
    AspectRow r;
    int i = 0;
    // Each call reads the next column, so the columns must come in exactly this field order, 29 in
    // all, from index 0 to 28.
    auto next = [&] { return q.value(i++); };
    r.aspect = text(next());
    r.aspect_letter = text(next());
    r.cell_type = text(next());
    r.pattern = text(next());
    r.show_n_spots = whole(next());
    r.all_green = yes(next());
    r.model_fname = text(next());
    r.dorsal_midline = yes(next());
    r.adjust_extract = whole(next());
    r.no_order = yes(next());
    r.left_right = yes(next());
    r.morphan_code = whole(next());
    // Eight numbers from the scale columns, then six whole numbers for the r and theta ranges.
    for (double* d : {&r.scale_special, &r.scale_mid, &r.scale_overspill, &r.scale_mag, &r.scale_edge,
                      &r.scale_stiff, &r.scale_twist, &r.scale_thin})
        *d = number(next());
    for (Long* l : {&r.from_r, &r.to_r, &r.step_r, &r.from_theta_deg, &r.to_theta_deg, &r.step_theta_deg})
        *l = whole(next());
    r.sigmax_ratio = number(next());
    r.sigmay = number(next());
    r.merged_only = yes(next());
    return r;
}

std::optional<QSqlRecord> ProjectQueries::aspect_record(const QString& aspect) {
    // Runs the same query as aspect() but hands back the whole record, with its column names.
    QSqlQuery& q = run("q_aspect", {{":pAspect", aspect}});
    Finish f{q};
    if (!q.next()) return std::nullopt;
    return q.record();
}

std::optional<StatsRow> ProjectQueries::stats(const QString& aspect, const QString& algy_letter) {
    QSqlQuery& q = run("q_stats", {{":pAspect", aspect}, {":pAlgy", algy_letter}});
    Finish f{q};
    if (!q.next()) return std::nullopt;
    return StatsRow{text(q.value(0)),   text(q.value(1)),   number(q.value(2)), number(q.value(3)),
                    number(q.value(4)), number(q.value(5)), number(q.value(6))};
}

std::vector<CellIdRow> ProjectQueries::cells_by_no() {
    QSqlQuery& q = run("q_cells_by_no", {});
    Finish f{q};
    std::vector<CellIdRow> out;
    while (q.next()) out.push_back({text(q.value(0)), text(q.value(1)), whole(q.value(2))});
    return out;
}

std::optional<Long> ProjectQueries::cell_no(const QString& cell) {
    QSqlQuery& q = run("q_cell_no", {{":Pcell", cell}});
    Finish f{q};
    if (!q.next()) return std::nullopt;
    return whole(q.value(0));
}

std::vector<QString> ProjectQueries::pending_ids() {
    QSqlQuery& q = run("q_pending_ids", {});
    Finish f{q};
    std::vector<QString> out;
    while (q.next()) out.push_back(text(q.value(0)));
    return out;
}

void ProjectQueries::insert_compid(const QString& id) { run("q_insert_compid", {{":pID", id}}); }

// Booleans are bound as 1 or 0, and an invalid date time is bound as SQL NULL.
void ProjectQueries::insert_scorelog(const ScorelogEntry& e) {
    run("q_insert_scorelog",
        {{":pPendingID", e.pendingID},
         {":pLibraryID", e.libraryID},
         {":pScore", e.score},
         {":pRank", e.rank},
         {":pStan", e.standardised ? 1 : 0},
         {":pComb", e.combined ? 1 : 0},
         {":pDate_time", e.date_time.isValid() ? QVariant(e.date_time.toString(Qt::ISODate)) : QVariant()}});
}

// ---------------------------------------------------------------- further queries

std::vector<AspectListRow> ProjectQueries::aspect_list() {
    QSqlQuery& q = run("q_aspect_list", {});
    Finish f{q};
    std::vector<AspectListRow> out;
    while (q.next()) {
        AspectListRow r;
        r.aspect = text(q.value(0));
        r.aspect_letter = text(q.value(1));
        r.cell_type = text(q.value(2));
        r.pattern = text(q.value(3));
        // The number is given as text, with NULL as "0", and the flag as "True" or "False".
        r.show_n_spots = QString::number(whole(q.value(4)));
        r.all_green = yes(q.value(5)) ? QStringLiteral("True") : QStringLiteral("False");
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<QString> ProjectQueries::codes_for_cell(const QString& cell) {
    QSqlQuery& q = run("q_codes_for_cell", {{":pCell", cell}});
    Finish f{q};
    std::vector<QString> out;
    while (q.next()) out.push_back(text(q.value(0)));
    return out;
}

std::optional<QString> ProjectQueries::algy_letter(const QString& type) {
    QSqlQuery& q = run("q_algy_letter", {{":pType", type}});
    Finish f{q};
    if (!q.next()) return std::nullopt;
    return text(q.value(0));
}

void ProjectQueries::read_algy_letters(AlgyLetters& letters) {
    // Five types; a type with no row leaves its field as the caller set it.
    const std::array<std::pair<const char*, QString*>, 5> types = {{{"pairscan", &letters.pairscan},
                                                                     {"compnew_corr", &letters.compnew_corr},
                                                                     {"compnew_spot", &letters.compnew_spot},
                                                                     {"legcode", &letters.legcode},
                                                                     {"CompSift", &letters.compsift}}};
    for (const auto& [type, target] : types)
        if (auto letter = algy_letter(QString::fromLatin1(type))) *target = *letter;
}

void ProjectQueries::set_automatch(const QString& cell, const QString& automatch) {
    run("q_set_automatch", {{":pCell", cell}, {":pAutoMatch", automatch}});
}

void ProjectQueries::write_extract_fields(Long cell_no, const ExtractFields& fields) {
    run("q_write_extract_fields", {{":pCell_no", cell_no},
                                   {":pTagged", fields.tagged ? 1 : 0},
                                   {":pOff_square", fields.off_square},
                                   {":pScale", fields.scale},
                                   {":pSide", fields.side},
                                   {":pFacing", fields.facing},
                                   {":pPcb", fields.pcb}});
}

void ProjectQueries::add_distribution_row(const QString& filename) {
    run("q_add_distribution_row", {{":pFilename", filename}});
}

// ---------------------------------------------------------------- test ranking

void ProjectQueries::run_saved_query(const QString& name) {
    QString statement;
    {
        // The text is read in its own scope, so Finish ends that read before the saved statement
        // runs.
        QSqlQuery& q = run("q_saved_query", {{":pName", name}});
        Finish f{q};
        if (!q.next()) throw DatabaseError(QStringLiteral("The saved query \"%1\" does not exist.").arg(name));
        statement = text(q.value(0));
    }
    // The text is the database's own saved query, never built from data.
    QSqlQuery q(db_.connection());
    if (!q.exec(statement))
        throw DatabaseError(QStringLiteral("Database error in saved query \"%1\": %2").arg(name, q.lastError().text()));
}

void ProjectQueries::delete_all_from(const QString& table) {
    // Matched without regard to case against kClearableTables, and the listed spelling, not the
    // caller's text, goes into the statement.
    for (const char* known : sql::kClearableTables) {
        if (table.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) {
            db_.exec(QStringLiteral("DELETE FROM ") + QLatin1String(known));
            return;
        }
    }
    throw DatabaseError(QStringLiteral("The table \"%1\" is not one the program empties.").arg(table));
}

std::vector<RankPercent> ProjectQueries::overall_ranks() {
    QSqlQuery& q = run("q_overall_ranks", {});
    Finish f{q};
    std::vector<RankPercent> out;
    while (q.next()) out.push_back({static_cast<int>(whole(q.value(0))), static_cast<Single>(number(q.value(1)))});
    return out;
}

}  // namespace tavrin
