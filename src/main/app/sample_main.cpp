// tavrin-sample: creates a sample project (database, settings, photographs) that
// tavrin can be started on.
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <exception>
#include "main/sample/sample_project.h"
#include "shared/database/project_database.h"

#ifndef TAVRIN_DEFAULT_BODY_MODEL
// An empty default means the body-model option has no default path when the build supplies none.
#define TAVRIN_DEFAULT_BODY_MODEL ""
#endif

int main(int argc, char* argv[]) {
    // Painting the photographs needs fonts and a platform; none is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName("tavrin-sample");

    QCommandLineParser parser;
    parser.setApplicationDescription("Creates a sample tavrin project: database, korvix.ini and photographs.");
    parser.addHelpOption();
    parser.addPositionalArgument("folder", "The project folder to create (default: sample-project).");
    QCommandLineOption model({"m", "body-model"}, "Body-model file to copy into the project.", "file",
                             QStringLiteral(TAVRIN_DEFAULT_BODY_MODEL));
    parser.addOption(model);
    // process handles --help and unknown options by printing and ending the program.
    parser.process(app);

    tavrin::sample::SampleOptions options;
    const QStringList args = parser.positionalArguments();
    // Only the first positional argument is used; any others are ignored.
    options.folder = args.isEmpty() ? QStringLiteral("sample-project") : args.front();
    options.body_model_source = parser.value(model);
    // MakeKeys is built beside this program.
    options.tools_folder = QCoreApplication::applicationDirPath();
    options.progress = [](int done, int total, const QString& cell) {
        // done counts from 0, so it is shown plus one: the first cell prints as "1 of total".
        std::printf("  extracting library picture %d of %d: %s\n", done + 1, total, qPrintable(cell));
        std::fflush(stdout);
    };
    try {
        const tavrin::sample::SampleSummary s = tavrin::sample::create_sample_project(options);
        std::printf("sample project: %s\n  %d animals: %d library photographs under known IDs, %d new sightings "
                    "under provisional IDs; %d cells\n",
                    qPrintable(QDir::toNativeSeparators(s.database_path)), s.animals, s.library_photos,
                    s.new_sightings, s.cells);
        // This line is printed only when the sample saved any library extracts.
        if (s.library_extracts > 0) {
            std::printf("  %d library pattern cells extracted and saved (\"L\"); the new sightings wait for "
                        "extraction\n",
                        s.library_extracts);
        }
        // A missing body-model file does not fail the run; the program still returns 0.
        if (!s.body_model_copied) {
            std::printf("  no body-model file found at \"%s\"; copy one to the project folder as \"%s\"\n",
                        qPrintable(options.body_model_source), tavrin::sample::kBodyModelName);
        }
        return 0;
    } catch (const tavrin::DatabaseError& e) {
        std::fprintf(stderr, "tavrin-sample: %s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrin-sample: %s\n", e.what());
    }
    // Either caught failure ends the program with exit code 1.
    return 1;
}
