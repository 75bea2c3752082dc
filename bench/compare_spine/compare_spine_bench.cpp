// Figures for the comparison spine: results lines taken in by the intake per second
// (on a project database of 2,000 cells, 200 of them pending) and leg-code pairs
// scored per second, all on one core.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdio>
#include <ctime>
#include <random>
#include "compare/compare_legcodes.h"
#include "compare/legcode_score.h"
#include "compare/results_file.h"
#include "compare/results_intake.h"
#include "compare/intake_plan.h"
#include "shared/database/project_database.h"
#include "shared/database/project_queries.h"
#include "shared/helpers/random_draws.h"

using namespace tavrin;

namespace {

// Wall time and this process's CPU time; the machine may be shared, so both are shown.
struct Timer {
    // Started in the constructor together with cpu0, so both clocks begin at the same point.
    QElapsedTimer wall;
    // std::clock counts the CPU time of the whole process, across all its threads.
    std::clock_t cpu0;
    Timer() : cpu0(std::clock()) { wall.start(); }
    double wall_s() const { return double(wall.nsecsElapsed()) * 1e-9; }
    double cpu_s() const { return double(std::clock() - cpu0) / CLOCKS_PER_SEC; }
};

// Stands in for the user interface: each message goes to stderr and is answered Ok, while beeps
// and event pumping do nothing.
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

// Binds the values in order to the statement's placeholders. A failure is only printed, so setup
// goes on.
void exec(ProjectDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db.connection());
    q.prepare(sql);
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) std::fprintf(stderr, "bench setup failed: %s\n", qPrintable(sql));
}

// For example, k = 7 with "HD" gives "IMG00007_HD".
QString cell_name(int k, const char* letter) { return QStringLiteral("IMG%1_%2").arg(k, 5, 10, QChar('0')).arg(letter); }

// 2,000 cells of aspect "Head" (1,000 animals of two pictures), the first 200 pending.
void fill_database(ProjectDatabase& db, const char* letter, const QString& aspect) {
    ProjectDatabase::Transaction tx(db);
    for (int a = 1; a <= 1000; ++a) exec(db, "INSERT INTO encounter (encounter_no, ID) VALUES (?, ?)", {a, QString("A%1").arg(a)});
    for (int k = 1; k <= 2000; ++k) {
        QString image = QStringLiteral("IMG%1").arg(k, 5, 10, QChar('0'));
        // Image k belongs to encounter (k + 1) / 2, so images 1 and 2 go to encounter 1, and
        // images 3 and 4 to encounter 2.
        exec(db, "INSERT INTO image (image, encounter_no, photo) VALUES (?, ?, ?)", {image, (k + 1) / 2, image});
        // Cell numbers equal k. Cells 1 to 200 get AutoMatch "P" and the other 1,800 get "L".
        exec(db, "INSERT INTO cells (cell_no, cell, image, aspect, side, AutoMatch) VALUES (?, ?, ?, ?, 'M', ?)",
             {k, cell_name(k, letter), image, aspect, k <= 200 ? "P" : "L"});
    }
    // Distribution rows are made only for the 200 pending cells, each named by its cell plus ".c".
    for (int k = 1; k <= 200; ++k)
        exec(db, "INSERT INTO distribution (filename) VALUES (?)", {cell_name(k, letter) + ".c"});
    // One stats row for letter c on this aspect, with every column given by position.
    exec(db, "INSERT INTO stats VALUES (?, 'c', 0.6, 0.1, 0.2, 0.1, 0.1)", {aspect});
    tx.commit();
}

// A new project database in `dir`, opened on `db` and filled for one aspect.
void open_filled_database(const QTemporaryDir& dir, ProjectDatabase& db, const char* letter,
                          const QString& aspect) {
    const QString path = dir.path() + "/bench.db";
    create_project_database(path);
    db.open(path);
    fill_database(db, letter, aspect);
}

// Times add_results_to_tables on three results files for aspect Head, side M and letter c. Before
// that, it times the planning half on its own.
void bench_intake() {
    QTemporaryDir dir;
    ProjectDatabase db;
    open_filled_database(dir, db, "HD", "Head");

    // Every pending cell against every other cell, both blocks, random scores.
    long long lines = 0;
    // Writes HeadMc_results.txt from the given seed. It holds 200 × 199 / 2 = 19,900 pending pairs
    // plus 200 × 1,800 = 360,000 pending-library pairs, 379,900 lines in all, and lines counts
    // them.
    auto write_file = [&](unsigned seed) {
        std::mt19937 rng(seed);
        lines = 0;
        QFile::remove(dir.path() + "/HeadMc_results.txt");  // the writer appends
        ResultsFileWriter w(dir.path() + "/HeadMc_results.txt");
        w.write_header(ResultsBlock::PendingPending);
        // q starts after p, so each unordered pending pair is written once.
        for (int p = 1; p < 200; ++p)
            for (int q = p + 1; q <= 200; ++q, ++lines) w.write_pair(cell_name(p, "HD"), cell_name(q, "HD"), draw_between(rng, -0.2, 1.0));
        w.write_header(ResultsBlock::PendingLibrary);
        for (int p = 1; p <= 200; ++p)
            for (int q = 201; q <= 2000; ++q, ++lines) w.write_pair(cell_name(p, "HD"), cell_name(q, "HD"), draw_between(rng, -0.2, 1.0));
        w.close();
    };
    write_file(7);

    SharedState state;
    SilentUi ui;
    SilentCompareProgress progress;
    CompareOptions options;
    options.work_folder = dir.path() + "/";
    ProjectQueries queries(db);
    queries.prepare_queries({});
    CompareRun run(state, ui, progress, db, queries, options);
    {
        // The half without the write lock apart.
        Timer t1;
        // read_intake_plan is timed alone in CPU seconds, and its plan is used only for the pair
        // count printed here.
        const IntakePlan plan = read_intake_plan(run, "Head", "M", "c");
        std::printf("  (CPU: reading, digesting and resolving the file without the lock %.3f s, %zu pairs)\n",
                    t1.cpu_s(), plan.pairs.size());
    }
    // The second file meets a temp table that the first has filled: the cost per line
    // must stay.
    for (unsigned seed : {7u, 8u, 9u}) {
        // The seed 7 file is already on disk, while seeds 8 and 9 overwrite it before their intake
        // runs.
        if (seed != 7) write_file(seed);
        QSqlQuery count(db.connection());
        // Rows already in temp before this intake, or -1 if the count query fails.
        const long long temp_before = count.exec("SELECT count(*) FROM temp") && count.next() ? count.value(0).toLongLong() : -1;
        Timer t;
        IntakeReport r = add_results_to_tables(run, "Head", "M", "c");
        double s = t.cpu_s(), w = t.wall_s();
        // seed - 6 numbers the intakes 1, 2 and 3. Lines per second and microseconds per line both
        // come from the CPU seconds.
        std::printf("intake %u: %lld lines (%lld positive, %lld temp rows added to %lld): CPU %.3f s, %.0f lines/s, "
                    "%.2f us/line (wall %.3f s, %.0f lines/s)\n",
                    seed - 6, lines, r.stored, r.candidates, temp_before, s, double(lines) / s, s * 1e6 / double(lines),
                    w, double(lines) / w);
    }
}

// Scores 200 cells against the other 2,000, which is 400,000 pairs. It runs once with Byte(0),
// printed as "shift", and once with Byte(1), printed as "fixed".
void bench_legcode_scores() {
    std::mt19937 rng(11);
    // rng() % 18 picks only the eighteen letters and digits, never the string's terminating null.
    const char alphabet[] = "ABCDEFGH0123456789";
    auto random_code = [&] {
        // Code lengths run from 6 to 11 characters.
        int len = 6 + int(rng() % 6);
        QString c;
        for (int i = 0; i < len; ++i) c += QChar(alphabet[rng() % 18]);
        return c;
    };
    std::vector<std::vector<QString>> cells(2200);
    for (auto& c : cells) {
        // Each cell gets one or two codes.
        int n = 1 + int(rng() % 2);
        for (int i = 0; i < n; ++i) c.push_back(random_code());
    }
    for (int fixed : {0, 1}) {
        Timer t;
        // The summed scores are printed as a checksum, so every score feeds the output.
        double sum = 0;
        long long pairs = 0;
        for (int p = 0; p < 200; ++p)
            for (int q = 200; q < 2200; ++q, ++pairs) sum += legcode_score(Byte(fixed), cells[size_t(p)], cells[size_t(q)]);
        double s = t.cpu_s();
        std::printf("leg-code %s score: %lld pairs (1-2 codes of 6-11 characters each) in %.3f s CPU: %.0f pairs/s "
                    "(checksum %.1f)\n",
                    fixed ? "fixed" : "shift", pairs, s, double(pairs) / s, sum);
    }
}

// Times the whole compare_legcodes driver on a LegCode database in which each of the 2,000 cells
// holds one code.
void bench_legcode_driver() {
    QTemporaryDir dir;
    ProjectDatabase db;
    open_filled_database(dir, db, "LC", "LegCode");
    {
        std::mt19937 rng(5);
        ProjectDatabase::Transaction tx(db);
        for (int k = 1; k <= 2000; ++k)
            exec(db, "INSERT INTO codes (cell, code) VALUES (?, ?)",
                 {cell_name(k, "LC"), QString::number(100000 + rng() % 900000)});
        tx.commit();
    }
    SharedState state;
    // Letter c matches the ".c" distribution rows and the 'c' stats row that fill_database wrote.
    state.algy_letters.legcode = "c";
    SilentUi ui;
    SilentCompareProgress progress;
    CompareOptions options;
    options.work_folder = dir.path() + "/";
    ProjectQueries queries(db);
    queries.prepare_queries({});
    CompareRun run(state, ui, progress, db, queries, options);
    Timer t;
    compare_legcodes(run);
    double s = t.cpu_s();
    // The pair count is worked out from the database layout, 19,900 + 360,000 = 379,900, not
    // reported by the driver.
    long long pairs = 200LL * 199 / 2 + 200LL * 1800;
    std::printf("leg-code batch compare (codes, scores, results file, intake, standardise): %lld pairs in %.3f s CPU: "
                "%.0f pairs/s\n",
                pairs, s, double(pairs) / s);
}

}  // namespace

// Each benchmark that needs a database makes its own in its own temporary folder.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench_legcode_scores();
    bench_intake();
    bench_legcode_driver();
    return 0;
}
