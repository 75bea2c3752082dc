// tavrin: the photo-identification workbench.
#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <cstdio>
#include <exception>
#include "main/folders/data_folder_file.h"
#include "main/program/end_on_signals.h"
#include "main/program/program.h"
#include "main/window/qt_ui_port.h"
#include "pattern/fourier_wisdom.h"
#include "shared/database/project_database.h"

namespace {

// The top of the event loop. "End the program" arrives here as ProgramEnded (its end
// hook has already applied pending merges); any other fault is shown and ends the
// program the same way, so no confirmed match is lost.
class TavrinApplication : public QApplication {
public:
    TavrinApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    void set_ui(tavrin::UiPort* ui) { ui_ = ui; }

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const tavrin::ProgramEnded&) {
            QCoreApplication::exit(0);
        } catch (const tavrin::DatabaseError& e) {
            fail(e.message());
        } catch (const std::exception& e) {
            fail(QString::fromLocal8Bit(e.what()));
        }
        return true;
    }

private:
    void fail(const QString& what) {
        if (!ui_ || ui_->ended()) {
            QCoreApplication::exit(1);
            return;
        }
        try {
            ui_->message(QStringLiteral("tavrin cannot go on:\n\n%1\n\nAny confirmed matches are saved.").arg(what),
                         tavrin::MsgButtons::Ok, tavrin::MsgIcon::Critical);
            ui_->end_program();
        } catch (...) {
        }
        QCoreApplication::exit(1);
    }

    tavrin::UiPort* ui_ = nullptr;
};

}  // namespace

int main(int argc, char* argv[]) {
    TavrinApplication app(argc, argv);
    QCoreApplication::setApplicationName("tavrin");
    QGuiApplication::setApplicationDisplayName("Sorvanta V1.21");

    tavrin::QtUiPort ui;
    app.set_ui(&ui);
    tavrin::ProgramOptions options;
    options.executable_folder = tavrin::executable_folder();
    options.configuration_folder = tavrin::configuration_folder();
    {
        // --threads N: at most N threads compare pairs (default one per core). Other
        // arguments are Qt's.
        QCommandLineParser parser;
        const QCommandLineOption threads(QStringLiteral("threads"), QStringLiteral("Threads that compare pairs."),
                                         QStringLiteral("N"));
        parser.addOption(threads);
        parser.parse(QCoreApplication::arguments());
        if (parser.isSet(threads)) {
            bool ok = false;
            const int n = parser.value(threads).toInt(&ok);
            if (ok && n >= 1)
                options.compare_threads = n;
            else
                std::fprintf(stderr, "tavrin: --threads takes a whole number of 1 or more; all cores are used.\n");
        }
    }

    // The Fourier plans, measured once per machine and kept with the configuration.
    tavrin::FourierWisdom wisdom(options.configuration_folder + QLatin1Char('/') + tavrin::FourierWisdom::file_name());

    int rc = 0;
    {
        tavrin::Program program(ui, options);
        // Plans the kept file lacked were measured just now: kept for the next start.
        wisdom.keep_new_plans();
        // Opens maximised; the geometry is set first for window systems without a
        // window manager, which ignore the maximised state.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            program.window().setGeometry(screen->availableGeometry());
        }
        program.window().showMaximized();
        // Closing the main window unloads it, and SIGTERM/SIGHUP end the program the
        // same way: the recorded merges are applied; the database closes with the
        // program.
        rc = tavrin::run_until_end(ui, [&ui] { ui.request_end(); });
    }
    return rc;
}
