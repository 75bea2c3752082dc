/*
 * Builds a sample project in a scratch folder, extracts its new sightings as the library was
 * extracted, and then runs each comparison driver over every pattern cell, one aspect and side at
 * a time. Each run's results file is read back and its pair scores are sorted into same-animal and
 * different-animal lists. One PairScorer keeps a single database connection, shared state and
 * headless UI for all four drivers. It must be built after the sightings' extraction, because its
 * constructor marks the cells pending. Every driver adds to one map keyed by aspect and letter.
 */
#include "sample_pair_scores.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <map>
#include <stdexcept>
#include <string_view>
#include "compare/compare_frame.h"
#include "compare/compare_new_style.h"
#include "compare/compare_old_style.h"
#include "compare/compare_run.h"
#include "compare/compare_sift_keys.h"
#include "compare/results_lines.h"
#include "headless_ui_port.h"
#include "main/settings/settings_file.h"
#include "sample_project.h"
#include "shared/database/open_database.h"
#include "shared/database/project_queries.h"
#include "shared/helpers/read_a_line.h"
#include "shared/work_folder.h"

namespace tavrin::sample {

namespace {

// Every failure goes through this prefix, so the caller's std::runtime_error message always opens
// the same way.
[[noreturn]] void fail(const QString& why) {
    throw std::runtime_error(("cannot score the sample's pairs: " + why).toStdString());
}

// The comparisons in the letters the sample's algy table gives them. A new-style line
// carries score 1 while the correlation letter is set, so score 2 ("s") needs a run
// of its own without it.
struct DriverRun {
    // Name used in progress steps and in error messages.
    const char* what;
    // Turns on exactly one algy letter in letters that score_side has just cleared.
    void (*set_letter)(AlgyLetters&);
    void (*compare)(CompareRun&, const QString& tools_folder);
};

// The order here is the order of the progress steps. Only the old-style driver uses the tools
// folder, with the program name appended to it.
const DriverRun kRuns[] = {
    {"old style", [](AlgyLetters& l) { l.pairscan = QStringLiteral("a"); },
     [](CompareRun& run, const QString& tools) { compare_old_style(run, tools + kOldStyleProgram); }},
    {"correlation", [](AlgyLetters& l) { l.compnew_corr = QStringLiteral("c"); },
     [](CompareRun& run, const QString&) { compare_new_style(run); }},
    {"spot overlay", [](AlgyLetters& l) { l.compnew_spot = QStringLiteral("s"); },
     [](CompareRun& run, const QString&) { compare_new_style(run); }},
    {"key points", [](AlgyLetters& l) { l.compsift = QStringLiteral("k"); },
     [](CompareRun& run, const QString&) { compare_sift_keys(run); }},
};

// Gives the first letter that is on, in a fixed order; after score_side's reset that is the
// driver's own letter, and it is empty when none is on.
QString letter_of(const AlgyLetters& l) {
    for (const QString* s : {&l.pairscan, &l.compnew_corr, &l.compnew_spot, &l.compsift})
        if (AlgyLetters::is_on(*s)) return *s;
    return {};
}

class PairScorer {
public:
    // Every cell name, library or sighting, maps to its animal's seed; all photos of one animal
    // share a seed, so equal seeds mean one animal.
    PairScorer(const SampleSummary& sample, const QString& folder, const QString& tools_folder)
        : folder_(folder), tools_folder_(tools_folder) {
        for (const auto* list : {&sample.library_pictures, &sample.sighting_pictures})
            for (const LibraryPicture& p : *list) animal_of_.insert(p.cell, p.seed);
        // Opens the project folder, its newpic/ photographs and the sample database into state_
        // and db_.
        const OpenDatabaseResult r =
            open_database_and_aspects({folder, folder + "newpic/", sample.database_path}, state_, db_);
        if (!r.opened) fail(r.error);
        // read_settings_file returns an error text only when it fails.
        if (const auto e = read_settings_file(state_.settings, folder)) fail(*e);
        state_.folders.data_folder = folder;
        queries_ = std::make_unique<ProjectQueries>(db_);
        queries_->prepare_queries({});
        // Every pattern cell is pending, so that each pair is scored once in one block.
        QSqlQuery q(db_.connection());
        // Leg-code cells keep the AutoMatch they were made with.
        if (!q.exec(QStringLiteral("UPDATE cells SET AutoMatch = 'P' WHERE aspect <> 'LegCode'")))
            fail(QStringLiteral("cannot make the cells pending"));
    }

    // Aspects are taken in loaded order, and the loop stops at the first one named "Skin", so
    // aspects listed after it are never scored.
    void score(const DriverRun& driver, std::map<std::pair<QString, QString>, PairScoreSet>& sets) {
        for (const AspectListRow& row : loaded_aspects(state_)) {
            if (row.aspect == QLatin1String("Skin")) break;
            for (const QString& side : sides_of(row, false)) score_side(driver, row.aspect, side, sets);
        }
    }

private:
    void score_side(const DriverRun& driver, const QString& aspect, const QString& side,
                    std::map<std::pair<QString, QString>, PairScoreSet>& sets) {
        // Cleared for each run, so a letter left on by the previous driver cannot change this
        // run's lines; for example, "c" still on during the spot run would make it write score 1.
        state_.algy_letters = {};
        driver.set_letter(state_.algy_letters);
        const QString letter = letter_of(state_.algy_letters);
        CompareOptions options;
        options.multi_core = true;  // leaves the results file for us
        options.multi_core_aspect = aspect;
        options.multi_core_side = side;
        options.standardise = false;
        options.work_folder = work_folder_of(folder_);
        SilentCompareProgress progress;
        CompareRun run(state_, ui_, progress, db_, *queries_, options);
        // The path is taken before the run, so the file can be found once the driver has written
        // it.
        const QString path = run.results_path(aspect, side, letter);
        try {
            driver.compare(run, tools_folder_);
        } catch (const ProgramEnded&) {
            fail(QStringLiteral("the %1 comparison of %2%3 ended: %4").arg(driver.what, aspect, side, ui_.last_message));
        }
        // A message left by the run counts as a failure even when no exception was thrown.
        if (!ui_.last_message.isEmpty())
            fail(QStringLiteral("the %1 comparison of %2%3 said: %4").arg(driver.what, aspect, side, ui_.last_message));
        QFile file(path);
        // A missing file means no scores, not an error.
        if (!file.exists()) return;  // no pair has such a score (the dot comparator has no score 2)
        if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + path);
        const QByteArray bytes = file.readAll();
        file.close();
        // Removed as soon as its bytes are held, so the same lines are never read twice.
        QFile::remove(path);
        const std::string_view data(bytes.constData(), size_t(bytes.size()));
        std::size_t pos = 0;
        std::string_view text;
        while (read_a_line(data, pos, text)) {
            const ResultsLine line = classify_results_line(QByteArrayView(text.data(), qsizetype(text.size())));
            // Lines that are neither pairs nor malformed, such as headers, are skipped.
            if (line.kind == ResultsLine::Kind::Malformed) fail(QStringLiteral("a malformed line in ") + path);
            if (line.kind != ResultsLine::Kind::Pair) continue;
            if (!animal_of_.contains(line.first) || !animal_of_.contains(line.second))
                fail(QStringLiteral("an unknown cell in ") + path);
            // The side is not in the key, so the L and R scores of one aspect pool into one set.
            PairScoreSet& set = sets[{aspect, letter}];
            set.aspect = aspect;
            set.letter = letter;
            (animal_of_.value(line.first) == animal_of_.value(line.second) ? set.same : set.other).push_back(line.score);
        }
    }

    QString folder_, tools_folder_;
    // Cell name to seed, filled in the constructor and only read afterwards.
    QHash<QString, std::uint32_t> animal_of_;
    SharedState state_;
    ProjectDatabase db_;
    std::unique_ptr<ProjectQueries> queries_;
    HeadlessUiPort ui_;
};

}  // namespace

// create_sample_project makes the project and extracts the library, extract_library_cells does the
// sightings, and then every driver scores every pair.
std::vector<PairScoreSet> sample_pair_scores(const PairScoreJob& job) {
    auto say = [&](const QString& step) {
        if (job.progress) job.progress(step);
    };
    SampleOptions options;
    options.folder = job.scratch_folder;
    options.body_model_source = job.body_model_source;
    options.tools_folder = job.tools_folder;
    // done counts from zero, so the step shows done + 1 (the first picture reads "1 of N").
    options.progress = [&](int done, int total, const QString& cell) {
        say(QStringLiteral("extracting library picture %1 of %2: %3").arg(done + 1).arg(total).arg(cell));
    };
    const SampleSummary sample = create_sample_project(options);
    // The library is extracted only when a body model was copied; a count short of the picture
    // list means no extraction took place.
    if (sample.library_extracts != int(sample.library_pictures.size())) fail(QStringLiteral("no body model"));
    QString folder = QFileInfo(sample.database_path).absolutePath();
    // The folder is taken from the database path, which create_sample_project made absolute, and
    // gets the trailing '/' the job needs.
    if (!folder.endsWith('/')) folder += '/';

    LibraryExtractJob sightings;
    sightings.folder = folder;
    sightings.database = sample.database_path;
    sightings.tools_folder = job.tools_folder;
    sightings.pictures = sample.sighting_pictures;
    sightings.progress = [&](int done, int total, const QString& cell) {
        say(QStringLiteral("extracting new sighting %1 of %2: %3").arg(done + 1).arg(total).arg(cell));
    };
    extract_library_cells(sightings);

    QString tools = job.tools_folder;
    // The old-style program name is appended directly to this folder, so it needs a trailing '/';
    // an empty folder is left empty.
    if (!tools.isEmpty() && !tools.endsWith('/')) tools += '/';
    std::map<std::pair<QString, QString>, PairScoreSet> sets;
    PairScorer scorer(sample, folder, tools);
    for (const DriverRun& driver : kRuns) {
        say(QStringLiteral("scoring every pair: ") + driver.what);
        scorer.score(driver, sets);
    }
    std::vector<PairScoreSet> out;
    // The map is ordered, so the sets come out sorted by aspect and then by letter.
    for (auto& [key, set] : sets) out.push_back(std::move(set));
    return out;
}

}  // namespace tavrin::sample
