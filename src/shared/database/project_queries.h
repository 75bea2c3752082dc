#pragma once
// The parameter queries of the program on an open project database, one method per
// query. Every value reaches SQL as a bound named parameter; text comparisons ignore
// letter case; the aspect letter of a cell is the last two characters of its name.
//
// prepare_queries() builds the queries of a Start press with the three choices fixed
// at that moment; the methods of that set throw DatabaseError before it was called.
// The further queries (aspect list, leg codes, algorithm letters, write-throughs, the
// saved test queries) work at any time on the open database. When the database is
// reopened on another path the queries are rebuilt on first use with the same
// choices. Any database failure throws DatabaseError.
//
// A ProjectQueries must not outlive its ProjectDatabase.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>
#include <vector>
#include "shared/database/project_database.h"
#include "shared/database/project_rows.h"
#include "shared/shared_state.h"

namespace tavrin {

// The choices fixed at a Start press.
struct QueryChoices {
    bool pending_from_compids = false;  // MultiAspect set and "test" not selected
    bool combine = false;               // "combine" (chkComb) ticked
    bool show_crop = false;             // "show crop" (chkCrop) ticked
};

class ProjectQueries {
public:
    explicit ProjectQueries(ProjectDatabase& db);
    ~ProjectQueries();
    ProjectQueries(const ProjectQueries&) = delete;
    ProjectQueries& operator=(const ProjectQueries&) = delete;

    void prepare_queries(const QueryChoices& choices);
    bool prepared() const { return prepared_; }
    const QueryChoices& choices() const { return choices_; }
    ProjectDatabase& database() const { return db_; }

    // ---- the queries of a Start press
    std::vector<ImageRecord> images_to_extract();                                              // q_images_to_extract
    std::vector<CellRow> pending_cells(const QString& aspect_letter, const QString& side);      // q_pending_cells
    std::vector<CellRow> library_cells(const QString& aspect_letter, const QString& side);      // q_library_cells
    std::optional<CellRow> pending_cell(const QString& aspect_letter, const QString& cell,
                                        const QString& side);                                   // q_pending_cell
    std::vector<VcheckRow> vcheck_list();                                                      // q_vcheck_list
    // `key` is the animal ID with "combine", else the cell.
    std::vector<VcheckRow> vcheck_item(const QString& key);                                    // q_vcheck_item
    void vcheck_update(const QString& key, const QString& automatch);                          // q_vcheck_update
    std::vector<EncounterPhoto> encounter_photos(const QString& id);                           // q_encounter_photos
    std::vector<IdScore> best_ids_for_pname(const QString& pname);                             // q_best_ids_for_pname
    std::vector<IdScore> best_ids_for_id(const QString& id);                                   // q_best_ids_for_id
    std::vector<TempPair> best_pair(const QString& id1, const QString& id2, Single score);     // q_best_pair
    void delete_temp_for_id(const QString& id);                                                // q_delete_temp_for_id
    void delete_marked_temp();                                                                 // q_delete_marked_temp
    void delete_temp_pname(const QString& pname);                                              // q_delete_temp_pname
    void clear_pretemp(const QString& aspect_side);                                            // q_clear_pretemp
    std::optional<DistributionRow> distribution(const QString& filename);                      // q_distribution
    std::vector<TempRow> temp_all();                                                           // q_temp_all
    void park_pending();                                                                       // q_park_pending
    void unpark_pending();                                                                     // q_unpark_pending
    void library_to_pending();                                                                 // q_library_to_pending
    void pending_to_library();                                                                 // q_pending_to_library
    std::optional<AspectRow> aspect(const QString& aspect);                                    // q_aspect
    // The same row as a record, empty fields kept Null (for apply_aspect_row).
    std::optional<QSqlRecord> aspect_record(const QString& aspect);                            // q_aspect
    std::optional<StatsRow> stats(const QString& aspect, const QString& algy_letter);          // q_stats
    std::vector<CellIdRow> cells_by_no();                                                      // q_cells_by_no
    std::optional<Long> cell_no(const QString& cell);                                          // q_cell_no
    // Built only when pending_from_compids was chosen.
    std::vector<QString> pending_ids();                                                        // q_pending_ids
    void insert_compid(const QString& id);                                                     // q_insert_compid
    void insert_scorelog(const ScorelogEntry& entry);                                          // q_insert_scorelog

    // ---- further queries, usable without prepare_queries
    std::vector<AspectListRow> aspect_list();                                                  // q_aspect_list
    // The non-empty codes of one cell, in table order.
    std::vector<QString> codes_for_cell(const QString& cell);                                  // q_codes_for_cell
    // letter of the first algy row of `type`; nullopt when there is none.
    std::optional<QString> algy_letter(const QString& type);
    // The five letter queries: each letter keeps its value when its type has no row.
    void read_algy_letters(AlgyLetters& letters);

    // Identity merges.
    void rename_id(const QString& id1, const QString& id2);                                    // q_rename_id
    void rename_mum_id(const QString& id1, const QString& id2);                                // q_rename_mum_id
    void mark_automatched(const QString& id);                                                  // q_mark_automatched
    void record_merge(const IdMerge& merge);                                                   // q_record_merge
    bool any_recorded_merge();                                                                 // q_any_recorded_merge
    // Removes every recorded merge and returns them in the order of recording.
    std::vector<IdMerge> take_recorded_merges();                                               // q_take_recorded_merges

    // Writes through SYSTEM_ImageLinks.
    void set_automatch(const QString& cell, const QString& automatch);
    void write_extract_fields(Long cell_no, const ExtractFields& fields);
    // A distribution row with zero statistics for `filename`, unless it exists.
    void add_distribution_row(const QString& filename);

    // ---- test ranking
    void run_saved_query(const QString& name);
    // "DELETE FROM <table>" for the work tables of the test run, temp and compIDs.
    void delete_all_from(const QString& table);
    std::vector<RankPercent> overall_ranks();

private:
    using Binds = std::initializer_list<std::pair<const char*, QVariant>>;

    QSqlQuery& query(const char* name);
    QSqlQuery& run(const char* name, Binds binds);
    void build(const char* name, const QString& sql);
    void build_all();

    ProjectDatabase& db_;
    int hook_token_ = 0;
    int generation_ = -1;
    bool prepared_ = false;
    QueryChoices choices_;
    std::map<QString, QString> sql_;
    std::map<QString, QSqlQuery> queries_;
};

}  // namespace tavrin
