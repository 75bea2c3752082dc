/*
 * Writes an intake's best pairs into the temp table, each with a standardised match probability or
 * its raw best score. standardise reads the score model and the prior and warns when either is
 * unusable. When standardising, it prefetches the left- and right-role statistics of every named
 * cell through RoleStatsReader. The reader takes rows this intake just wrote from
 * DistributionSums, reads the rest from the distribution table and caches each filename once. Each
 * pair is then oriented by its score's tag, scored and added to a batched insert that is flushed
 * at the end.
 */
#include "compare/standardise.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>
#include "compare/batched_rows.h"
#include "compare/image_name.h"
#include "compare/names_lookup.h"
#include "compare/normscore.h"
#include "compare/pair_orientation.h"

namespace tavrin {

namespace {

// Left-role and right-role statistics of `distribution` rows, read as Single; a
// filename without a row has all zeros (and so falls back to the model).
class RoleStatsReader {
public:
    // q_ is prepared once with a single placeholder and is rebound to each filename that row() has
    // not cached.
    RoleStatsReader(const QSqlDatabase& db, const DistributionSums* written)
        : db_(db), written_(written), q_(db, kStatsSelect + QStringLiteral("WHERE filename = ?"), kReading) {}

    RoleStats left(const QString& filename) { return row(filename).left; }
    RoleStats right(const QString& filename) { return row(filename).right; }

    // Reads the rows of many filenames in a few queries; an intake against a large
    // library needs a row per library extract.
    void prefetch(const std::vector<QString>& filenames) {
        std::vector<QString> unread;
        for (const QString& f : filenames) {
            if (cache_.contains(f)) continue;
            // Sums this intake has just written are taken from memory instead of being read back
            // from the table.
            if (const DistributionSums::Sums* s = written_ ? written_->sums_of_file(f) : nullptr)
                cache_.insert(f, both_of(*s));
            else
                unread.push_back(f);
        }
        const std::vector<QString> wanted = new_names(unread, [](const QString&) { return false; });
        QHash<NocaseName, Both> by_key;
        // The filename is column 6 of kStatsSelect; rows are keyed without regard to case, so a
        // stored name differing only in case still matches.
        for_rows_named(db_, kStatsSelect + QStringLiteral("WHERE filename"), wanted, kReading,
                       [&](const NativeStatement& q) { by_key.insert(NocaseName{q.text(6)}, both_of(q)); });
        // A wanted name with no row gets a default Both, the all-zero statistics, and this is
        // cached too so row() never queries it again.
        for (const QString& f : wanted) cache_.insert(f, by_key.value(NocaseName{f}));
    }

private:
    struct Both {
        RoleStats left, right;
    };
    static constexpr const char* kReading = "reading role statistics from distribution";
    static inline const QString kStatsSelect = QStringLiteral("SELECT Ln, Ls, Lss, Rn, Rs, Rss, filename FROM distribution ");

    // The table's REAL and INTEGER values read as Single, as the query gives them.
    static Both both_of(const DistributionSums::Sums& s) {
        Both b;
        b.left = {float(s.ln), float(s.ls), float(s.lss)};
        b.right = {float(s.rn), float(s.rs), float(s.rss)};
        return b;
    }

    static Both both_of(const NativeStatement& q) {
        Both b;
        b.left = {float(q.real(0)), float(q.real(1)), float(q.real(2))};
        b.right = {float(q.real(3)), float(q.real(4)), float(q.real(5))};
        return b;
    }

    const Both& row(const QString& filename) {
        auto it = cache_.constFind(filename);
        if (it != cache_.constEnd()) return *it;
        Both b;
        q_.bind(1, filename);
        if (q_.next()) {
            b = both_of(q_);
            // Only the first matching row is used; any further rows for the same filename are read
            // through and dropped.
            while (q_.next()) {
            }
        }
        // Found or not, the result is cached, so each filename goes to the database at most once.
        return *cache_.insert(filename, b);
    }

    QSqlDatabase db_;
    const DistributionSums* written_;
    NativeStatement q_;
    QHash<QString, Both> cache_;
};

}  // namespace

long long standardise(CompareRun& run, const IntakePlan& plan, QStringList& warnings,
                      const DistributionSums* written_sums) {
    QSqlDatabase& db = run.queries.database();
    const QString& aspect = plan.aspect;
    const QString& side = plan.side;
    const QString& letter = plan.letter;
    const bool standardising = run.options.standardise;

    ScoreModel model;
    bool model_usable = false;
    double prior = kDefaultPrior;
    if (standardising) {
        // A missing stats row leaves the default model, which usable() then judges.
        if (auto m = run.queries.stats(aspect, letter)) model = *m;
        model_usable = model.usable();
        // An unparsable prior falls back to kDefaultPrior with a warning; a parsed one replaces
        // it.
        if (auto pm = parse_prior(run.options.prior_text)) prior = *pm;
        else {
            warnings << QStringLiteral("The prior match probability \"%1\" is not a number between 0 and 1; "
                                       "%2 is used for %3%4%5.")
                            .arg(run.options.prior_text)
                            .arg(kDefaultPrior)
                            .arg(aspect, side, letter);
        }
    }

    // The caption is set before the empty check, so it shows even when there are no pairs to
    // write.
    run.progress.set_caption(QStringLiteral("making temp table for ") + aspect + side + letter);
    if (plan.pairs.empty()) return 0;

    if (standardising && !model_usable) {
        warnings << QStringLiteral("Table stats has no usable row for aspect %1 and algorithm letter %2 "
                                   "(both standard deviations must be above 0 and p between 0 and 1): the "
                                   "raw scores of %1%3%2 are stored unstandardised.")
                        .arg(aspect, letter, side);
    }

    // The reader is always built, but it is queried only when standardising with a usable model.
    RoleStatsReader stats(db, written_sums);
    if (standardising && model_usable) {
        std::vector<QString> filenames;
        filenames.reserve(size_t(plan.names.size()));
        for (const IntakeCellNames& n : plan.names) filenames.push_back(n.with_letter);
        stats.prefetch(filenames);
    }
    BatchedRows insert = BatchedRows::insert_into(db, QStringLiteral("temp"),
                         {QStringLiteral("imgPname"), QStringLiteral("imgFname"), QStringLiteral("pname"),
                          QStringLiteral("fname"), QStringLiteral("score")},
                         "writing candidate rows to temp");
    long long written = 0;
    const IntakeCellNames none;
    // A cell number missing from plan.names maps to one shared empty IntakeCellNames, so the row
    // is still written, with empty names.
    auto names_of = [&](int cell_no) -> const IntakeCellNames& {
        auto it = plan.names.constFind(cell_no);
        return it == plan.names.constEnd() ? none : *it;
    };
    for (const BestPair& p : plan.pairs) {
        const IntakeCellNames& pn = names_of(p.pname);
        const IntakeCellNames& fn = names_of(p.fname);
        float score = float(p.maxscore);
        if (standardising && model_usable) {
            // The tag tells which cell was first in the line that gave the best score.
            const bool swapped = tagged_score_is_swapped(p.maxscore);
            const QString& left = swapped ? fn.with_letter : pn.with_letter;
            const QString& right = swapped ? pn.with_letter : fn.with_letter;
            // The right cell's right-role statistics and the left cell's left-role statistics go
            // in; with a swapped tag, pname 4 and fname 9, cell 9 is the left one.
            score = float(normscore(float(p.maxscore), stats.right(right), stats.left(left), model, prior));
        }
        // pname is written with its algorithm letter, while fname is written as the bare cell
        // name.
        insert.add({pn.image_utf8, fn.image_utf8, pn.with_letter_utf8, fn.cell_utf8, double(score)});
        ++written;
    }
    // flush sends any rows the batch still holds.
    insert.flush();
    return written;
}

}  // namespace tavrin
