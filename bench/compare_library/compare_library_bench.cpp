// The file-based comparisons through their real drivers: one pending extract against a
// library of 1,000 and of 10,000 synthetic extracts (stripes and dots), and a batch of
// 200 pending against 1,000, each on one thread and on all threads. Every figure is the
// wall time of the whole driver: reading the files, comparing, writing the results
// file and taking it in (the database is a real project database, with the non-match
// sums and score models that standardising reads).
//
//   compare_library_bench [--library N,N...] [--kinds stripes,dots] [--threads N,N...]
//                         [--batch 200x1000] [--drivers new,old,keys] [--folder DIR] [--rounds N]
//
// With --rounds N (N > 1) the steady runs are repeated in N rounds of every driver in
// turn, and each figure is the median of the rounds, with the best after "best": a
// shared or virtual machine moves single runs by a quarter.
//
// The library holds 40 distinct sightings (20 animals, two each) under many names, so
// every pair costs what a real pair costs. Files are made once per kind in a temporary
// folder (or DIR) and removed at the end.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <thread>
#include "compare/compare_new_style.h"
#include "compare/compare_old_style.h"
#include "compare/compare_sift_keys.h"
#include "pattern/extract_paths.h"
#include "shared/database/project_database.h"
#include "shared/database/project_queries.h"
#include "support/synthetic_files.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

class SilentUi : public UiPort {
public:
    void beep(unsigned) override {}
    void pump_events() override {}

protected:
    MsgResult show_message(const QString& text, MsgButtons, MsgIcon, const QString&) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return MsgResult::Ok;
    }
};

void exec(ProjectDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db.connection());
    q.prepare(sql);
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) std::fprintf(stderr, "bench setup failed: %s\n", qPrintable(sql));
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// The intake's phases, told apart by the captions it shows: reading the results file
// and adding the role statistics ("adding ..."), then standardising, writing `temp`
// and committing ("making temp table for ...") until the next caption.
class PhaseClock : public CompareProgress {
public:
    explicit PhaseClock(QString work) : work_(std::move(work)) { clock_.start(); }
    void set_caption(const QString& text) override {
        const qint64 now = clock_.nsecsElapsed();
        if (phase_ == Phase::Standardise) standardise_ns += now - since_;
        if (phase_ == Phase::Intake) intake_ns += now - since_;
        phase_ = Phase::None;
        if (text.startsWith(QLatin1String("adding "))) {
            // "adding <letter> type results for <aspect> <side> to ...": the file's lines.
            const QStringList w = text.split(' ');
            QFile f(work_ + w.value(5) + w.value(6) + w.value(1) + QStringLiteral("_results.txt"));
            if (f.open(QIODevice::ReadOnly)) lines += f.readAll().count('\n');
            phase_ = Phase::Intake;
        } else if (text.startsWith(QLatin1String("making temp table for "))) {
            phase_ = Phase::Standardise;
        }
        since_ = clock_.nsecsElapsed();
    }
    void set_progress(double) override {}

    qint64 intake_ns = 0, standardise_ns = 0;
    long long lines = 0;

private:
    enum class Phase { None, Intake, Standardise } phase_ = Phase::None;
    QString work_;
    QElapsedTimer clock_;
    qint64 since_ = 0;
};

struct DriverTime {
    double seconds = 0, intake = 0, standardise = 0;  // wall seconds: whole driver, its two intake phases
    long long lines = 0;                              // results lines taken in
};

QString cell_name(const char* set, int k) { return QStringLiteral("%1%2_HD").arg(set).arg(k, 6, 10, QChar('0')); }

struct Project {
    QString root, data, work, db_path;
    ProjectDatabase db;
    int library = 0, pending = 0;
};

// A project of `pending` pending and `library` library cells of aspect Head, each with
// its three files.
void make_project(Project& p, const QString& root, const std::vector<SyntheticFiles>& files, int pending,
                  int library) {
    p.root = root;
    p.data = root + "/data/";
    p.work = root + "/work/";
    for (const char* sub : {"compnew", "oldlib", "SiftLib"}) QDir().mkpath(p.data + sub);
    QDir().mkpath(p.work);
    p.db_path = root + "/bench.db";
    create_project_database(p.db_path);
    p.db.open(p.db_path);
    ProjectDatabase::Transaction tx(p.db);
    auto add = [&](const QString& cell, int animal, const char* code, const SyntheticFiles& f) {
        const QString image = cell.left(cell.size() - 3);
        exec(p.db, "INSERT OR IGNORE INTO encounter (encounter_no, ID) VALUES (?, ?)", {animal, QString("A%1").arg(animal)});
        exec(p.db, "INSERT INTO image (image, encounter_no, photo) VALUES (?, ?, ?)", {image, animal, image});
        exec(p.db, "INSERT INTO cells (cell, image, aspect, side, AutoMatch) VALUES (?, ?, 'Head', 'M', ?)",
             {cell, image, code});
        write(compnew_file_path(p.data, "compnew/", cell), f.compnew);
        write(fingerprint_path(p.data, cell), f.fingerprint);
        write(sift_key_path(p.data, cell), f.key_file);
    };
    for (int k = 0; k < pending; ++k) add(cell_name("P", k), 1000000 + k, "P", files[size_t(k) % files.size()]);
    // Shifted by one each 200 cells: the new-style driver reads the library 200 at a time
    // into the same slots, and with a period that divides 200 every batch would bring each
    // slot the same bytes, which the comparators' caches keep (a real library's extracts
    // all differ).
    for (int k = 0; k < library; ++k)
        add(cell_name("L", k), k + 1, "L", files[size_t(k + k / 200 + 7) % files.size()]);
    // What an earlier comparison leaves in a real project: every library cell has its
    // non-match sums for each letter, and each letter a score model, so that the intake
    // updates and standardises as it does in use.
    for (const char* letter : {"c", "s", "p", "k"}) {
        exec(p.db, "INSERT INTO stats (aspect, algy_letter, rmu_match, sigma_match, rmu_nonmatch, sigma_nonmatch, p) "
                   "VALUES ('Head', ?, 0.6, 0.15, 0.2, 0.1, 0.01)",
             {QString(letter)});
        for (int k = 0; k < library; ++k)
            exec(p.db, "INSERT INTO distribution (filename, Ln, Ls, Lss, Rn, Rs, Rss) VALUES (?, 40, 8, 2, 40, 8, 2)",
                 {cell_name("L", k) + "." + letter});
    }
    tx.commit();
    p.pending = pending;
    p.library = library;
}

// Wall seconds of one driver run on the project and of its intake phases (the
// intake's products are removed afterwards, so that every run does the same work).
DriverTime time_driver(Project& p, PatternKind kind, const QString& which, int threads) {
    SharedState state;
    state.folders.data_folder = p.data;
    state.settings.library_name = "compnew/";
    state.aspect_count = 1;
    state.aspect_list[0] = {"Head", "HD", "none", kind == PatternKind::Stripes ? "black_stripe" : "black_dots", "100",
                            "False"};
    if (which == "new") {
        state.algy_letters.compnew_corr = "c";
        state.algy_letters.compnew_spot = "s";
    }
    if (which == "old") state.algy_letters.pairscan = "p";
    if (which == "keys") state.algy_letters.compsift = "k";
    SilentUi ui;
    PhaseClock progress(p.work);
    CompareOptions options;
    options.work_folder = p.work;
    options.batch_size_text = QString::number(p.pending);
#if __has_include("compare/pair_workers.h")
    options.threads = threads;
#else
    (void)threads;
#endif
    ProjectQueries queries(p.db);
    queries.prepare_queries({});
    // The cell lookup, as every Start press fills it.
    for (const CellIdRow& r : queries.cells_by_no()) state.set_cell_lookup(r.cell_no, r.id, r.cell);
    CompareRun run(state, ui, progress, p.db, queries, options);
    QElapsedTimer t;
    t.start();
    if (which == "new") compare_new_style(run);
    if (which == "old") compare_old_style(run);
    if (which == "keys") compare_sift_keys(run);
    progress.set_caption({});  // closes the last phase
    DriverTime d;
    d.seconds = double(t.nsecsElapsed()) * 1e-9;
    d.intake = double(progress.intake_ns) * 1e-9;
    d.standardise = double(progress.standardise_ns) * 1e-9;
    d.lines = progress.lines;
    for (const char* table : {"temp", "taken_cells"}) {
        QSqlQuery q(p.db.connection());
        q.exec(QStringLiteral("DELETE FROM ") + table);
    }
    return d;
}

QList<int> numbers(const QString& text) {
    QList<int> out;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) out << part.toInt();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> libraries{1000, 10000};
    QStringList kinds{"stripes", "dots"};
    QStringList drivers{"new", "old", "keys"};
    QList<int> thread_counts{1, 0};
    int batch_pending = 200, batch_library = 1000;
    int rounds = 1;
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--library") libraries = numbers(args[i + 1]);
        else if (args[i] == "--kinds") kinds = args[i + 1].split(',');
        else if (args[i] == "--drivers") drivers = args[i + 1].split(',');
        else if (args[i] == "--threads") thread_counts = numbers(args[i + 1]);
        else if (args[i] == "--batch") {
            const QStringList b = args[i + 1].split('x');
            batch_pending = b.value(0).toInt();
            batch_library = b.value(1).toInt();
        } else if (args[i] == "--folder") folder = args[i + 1];
        else if (args[i] == "--rounds") rounds = std::max(1, args[i + 1].toInt());
    }
    const int cores = int(std::thread::hardware_concurrency());
    std::printf("cores: %d (threads 0 = all)\n", cores);

    for (const QString& kind_name : kinds) {
        const PatternKind kind = kind_name == "dots" ? PatternKind::Dots : PatternKind::Stripes;
        SyntheticOptions o;
        o.kind = kind;
        o.animals = 20;
        o.sightings = 2;
        QElapsedTimer made;
        made.start();
        const std::vector<SyntheticFiles> files = make_synthetic_files(make_synthetic_sightings(o), kind);
        std::printf("%s: %zu distinct sightings made in %.1f s (key file %lld bytes, compnew %lld bytes)\n",
                    qPrintable(kind_name), files.size(), double(made.elapsed()) / 1000, qlonglong(files[0].key_file.size()),
                    qlonglong(files[0].compnew.size()));
        std::fflush(stdout);

        auto run_case = [&](int pending, int library) {
            QTemporaryDir dir(folder.isEmpty() ? QDir::tempPath() + "/compare_library_XXXXXX" : folder + "/XXXXXX");
            Project p;
            make_project(p, dir.path(), files, pending, library);
            for (int threads : thread_counts) {
                // First runs read cold copies (none yet), the rounds after them warm ones.
                std::vector<double> first;
                for (const QString& which : drivers) first.push_back(time_driver(p, kind, which, threads).seconds);
                std::vector<std::vector<DriverTime>> again(size_t(drivers.size()));
                std::vector<double> totals;
                for (int r = 0; r < rounds; ++r) {
                    double total = 0;
                    for (qsizetype d = 0; d < drivers.size(); ++d) {
                        again[size_t(d)].push_back(time_driver(p, kind, drivers[d], threads));
                        total += again[size_t(d)].back().seconds;
                    }
                    totals.push_back(total);
                }
                auto figure = [&](std::vector<double> v) {
                    std::sort(v.begin(), v.end());
                    const double median = v[v.size() / 2];
                    return rounds == 1 ? QStringLiteral("%1 s").arg(median, 0, 'f', 2)
                                       : QStringLiteral("%1 s (best %2)").arg(median, 0, 'f', 2).arg(v.front(), 0, 'f', 2);
                };
                auto median_of = [](std::vector<double> v) {
                    std::sort(v.begin(), v.end());
                    return v[v.size() / 2];
                };
                QString line, phases;
                for (qsizetype d = 0; d < drivers.size(); ++d) {
                    std::vector<double> whole, intake, standardise, rate;
                    for (const DriverTime& t : again[size_t(d)]) {
                        whole.push_back(t.seconds);
                        intake.push_back(t.intake);
                        standardise.push_back(t.standardise);
                        rate.push_back(double(t.lines) / std::max(t.intake + t.standardise, 1e-9));
                    }
                    line += QStringLiteral("  %1 %2 (first run %3 s)")
                                .arg(drivers[d], figure(whole))
                                .arg(first[size_t(d)], 0, 'f', 2);
                    phases += QStringLiteral("\n    %1 intake: %2 lines, reading and statistics %3 s, standardising "
                                             "and writing temp %4 s: %5 lines/s")
                                  .arg(drivers[d])
                                  .arg(again[size_t(d)].front().lines)
                                  .arg(median_of(intake), 0, 'f', 3)
                                  .arg(median_of(standardise), 0, 'f', 3)
                                  .arg(median_of(rate), 0, 'f', 0);
                }
                std::printf("%s, %d pending x %d library, threads %d:%s  -> together %s%s%s\n", qPrintable(kind_name),
                            pending, library, threads == 0 ? cores : threads, qPrintable(line),
                            qPrintable(figure(totals)), rounds == 1 ? "" : qPrintable(QStringLiteral(", %1 rounds").arg(rounds)),
                            qPrintable(phases));
                std::fflush(stdout);
            }
        };
        for (int library : libraries)
            if (library > 0) run_case(1, library);
        if (batch_pending > 0) run_case(batch_pending, batch_library);
    }
    return 0;
}
