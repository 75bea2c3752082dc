#pragma once
// A comparison run on the fixture database: shared state, scripted UI port, a
// progress display that records captions, and results files in the fixture folder.
#include <QFile>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>
#include "compare/compare_run.h"
#include "compare/finished_results.h"
#include "compare/results_file.h"
#include "support/fixture_db.h"
#include "support/scripted_ui_port.h"

namespace tavrin::testing {

class RecordingProgress : public CompareProgress {
public:
    std::vector<QString> captions;
    std::vector<double> fractions;
    void set_caption(const QString& text) override { captions.push_back(text); }
    void set_progress(double f) override { fractions.push_back(f); }
};

struct CompareHarness {
    FixtureDb fixture;
    SharedState state;
    ScriptedUiPort ui;
    RecordingProgress progress;
    CompareOptions options;
    ProjectQueries queries{fixture.db()};

    CompareHarness() {
        queries.prepare_queries({});
        options.work_folder = fixture.folder();
        state.algy_letters.legcode = QStringLiteral("h");
        set_aspects({{"Head", "HD", "none", "black_stripe", "20", "False"},
                     {"Flank", "FL", "lateral", "white_dots", "30", "True"}});
    }

    void set_aspects(const std::vector<AspectListRow>& rows) {
        state.aspect_count = int(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) state.aspect_list[i] = rows[i];
    }

    // A run with the options as they are now.
    std::unique_ptr<CompareRun> run() {
        return std::make_unique<CompareRun>(state, ui, progress, fixture.db(), queries, options);
    }

    QString path(const QString& aspect, const QString& side, const QString& letter) const {
        return options.work_folder + aspect + side + letter + QStringLiteral("_results.txt");
    }
    void write_file(const QString& aspect, const QString& side, const QString& letter, const QByteArray& text) {
        QFile f(path(aspect, side, letter));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    // A results file as a multi-core instance of this program leaves it: marked finished.
    void write_finished_file(const QString& aspect, const QString& side, const QString& letter,
                             const QByteArray& text) {
        write_file(aspect, side, letter, text);
        mark_results_finished(fixture.db().connection(), results_file_name(aspect, side, letter),
                              results_digest(path(aspect, side, letter)));
    }
    QByteArray read_file(const QString& aspect, const QString& side, const QString& letter) {
        QFile f(path(aspect, side, letter));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void add_distribution(const QString& filename) {
        fixture.exec(QStringLiteral("INSERT INTO distribution (filename) VALUES (?)"), {filename});
    }
    // Ln, Ls, Lss, Rn, Rs, Rss of a distribution row (empty without a row).
    QVariantList distribution(const QString& filename) {
        auto rows = fixture.rows(QStringLiteral("SELECT Ln, Ls, Lss, Rn, Rs, Rss FROM distribution WHERE filename = ?"),
                                 {filename});
        return rows.empty() ? QVariantList{} : rows.front();
    }
    long long count(const QString& table) {
        return fixture.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
    }
};

}  // namespace tavrin::testing
