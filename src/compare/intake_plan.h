#pragma once
// The first half of the results intake, done before the write lock is taken: the
// results file is read, its lines classified, the cells looked up, and everything the
// database write needs is put in memory: the pending-role cells of the file, the
// role-statistics additions in file order, and the best tagged score of every
// (pending cell, other cell) pair, which is what standardise ranks. The best scores
// stay in memory instead of passing through `pretemp` rows, so they cost the same per
// line however many rows earlier intakes left behind.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <vector>
#include "compare/compare_run.h"

namespace tavrin {

struct IntakeReport {
    long long lines = 0;          // lines read, skipped ones included
    long long pairs = 0;          // pair lines whose two cells were found
    long long same_animal = 0;    // dropped: both cells show one animal
    long long stored = 0;         // positive scores (the pretemp rows of the intake)
    long long malformed = 0;      // fewer than three fields, or a score that is no number
    long long unknown_cells = 0;  // a cell name that table `cells` does not hold
    long long candidates = 0;     // temp rows written by standardise
    long long taken_before = 0;   // pair lines left out: their pending cell was taken in before
    bool already_taken = false;   // every pair line was taken in before: nothing was done
    bool waited = false;          // another instance held the write lock for a while
    QString first_bad_line;
};

// One pair's best score (the highest tagged score of its lines), by cell number.
struct BestPair {
    int pname = 0;
    int fname = 0;
    double maxscore = 0;
    bool both_pending = false;  // from a pending-pending block: fname is pending too
};

// A cell as the intake names it: its name, image name and name with the letter, and
// the same as UTF-8 for the rows that standardise writes (made once a cell).
struct IntakeCellNames {
    IntakeCellNames() = default;
    IntakeCellNames(QString cell, QString image, QString with_letter)
        : cell(std::move(cell)), image(std::move(image)), with_letter(std::move(with_letter)),
          cell_utf8(this->cell.toUtf8()), image_utf8(this->image.toUtf8()), with_letter_utf8(this->with_letter.toUtf8()) {}
    QString cell, image, with_letter;
    QByteArray cell_utf8, image_utf8, with_letter_utf8;
};

struct IntakePlan {
    QString aspect, side, letter;
    QString file_name;  // <aspect><side><letter>_results.txt
    IntakeReport report;

    // The cells that take the pending role in some pair line (the first name under
    // "$ pending library" or before any header, the second under "$ library pending",
    // both under "$ pending pending"), by cell number, ascending.
    std::vector<int> pending_cells;

    // Role statistics: per accepted line (file order) its first and second name, as
    // indexes into `stat_names`, its score, and the cell numbers of its pending-role
    // cells (0 for a library cell).
    std::vector<QString> stat_names;
    struct StatLine {
        int first = 0, second = 0;
        double score = 0;
        int pending_first = 0, pending_second = 0;
    };
    std::vector<StatLine> stat_lines;

    // Sorted by (pname, fname), one per pair.
    std::vector<BestPair> pairs;
    // Names of the cells in `pairs`, by cell number.
    QHash<int, IntakeCellNames> names;

    // Something to take in: a line adds to the statistics or gives a candidate.
    bool changes_database() const { return !stat_lines.empty() || !pairs.empty(); }

    // Leaves out every line and pair whose pending-role cells are all in `taken`;
    // they are counted in report.taken_before.
    void leave_out_taken(const QSet<int>& taken);
};

// Reads <work folder><aspect><side><letter>_results.txt (a missing file counts as
// empty). Only reads the database.
IntakePlan read_intake_plan(CompareRun& run, const QString& aspect, const QString& side, const QString& letter);

}  // namespace tavrin
