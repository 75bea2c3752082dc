// Start-up to the first window: the whole Program built and its main window shown
// (offscreen), once without the kept Fourier plans (they are measured, as at the very
// first start on a machine) and then with them, as every later start runs. Also the
// time of 200 forward and inverse transforms with each plan set: the kept plans must
// not be slower.
//
//   QT_QPA_PLATFORM=offscreen startup_bench          first start, then later starts, in one process
//   QT_QPA_PLATFORM=offscreen startup_bench FOLDER   one start, the kept plans in FOLDER/config
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fftw3.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include "main/program/program.h"
#include "pattern/fourier_transform.h"
#include "pattern/fourier_wisdom.h"
#include "support/scripted_ui_port.h"

using namespace tavrin;

namespace {

struct Times {
    double wall = 0, cpu = 0;
};

// A program whose executable and configuration folders lie in `folder`, on a
// 1024 by 768 screen.
ProgramOptions options_in(const QString& folder) {
    ProgramOptions options;
    options.executable_folder = folder + "/";
    options.configuration_folder = folder + "/config/";
    options.screen_pixels = QSize(1024, 768);
    return options;
}

// Wall time and this process's CPU time (the machine may be shared).
Times start_program(const QString& folder, const QString& wisdom_path, bool use_wisdom) {
    fftw_forget_wisdom();
    QElapsedTimer t;
    t.start();
    const std::clock_t cpu0 = std::clock();
    FourierWisdom wisdom(use_wisdom ? wisdom_path : QString());
    testing::ScriptedUiPort ui;
    Program program(ui, options_in(folder));
    program.window().show();
    QCoreApplication::processEvents();
    const Times s{double(t.nsecsElapsed()) * 1e-9, double(std::clock() - cpu0) / CLOCKS_PER_SEC};
    if (!wisdom.loaded() && use_wisdom) std::printf("  (the kept plans were not read)\n");
    return s;
}

double transforms_ms() {
    FourierTransform fft;
    Spectrum s;
    for (int i = 0; i < kGridSize * kGridSize; ++i) s.re.data()[i] = double(i % 251), s.im.data()[i] = 0;
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < 200; ++k) {
        fft.forward(s);
        fft.inverse(s);
    }
    return double(t.nsecsElapsed()) * 1e-6 / 200;
}

}  // namespace

// One start as the program makes it, with the kept plans of `folder`: the wall time to
// the first window. Run it several times in a row for the times of consecutive starts.
int one_start(const QString& folder) {
    const QString wisdom_path = folder + "/config/" + FourierWisdom::file_name();
    const bool had_file = QFileInfo::exists(wisdom_path);
    fftw_forget_wisdom();
    QElapsedTimer t;
    t.start();
    const std::clock_t cpu0 = std::clock();
    FourierWisdom wisdom(wisdom_path);
    testing::ScriptedUiPort ui;
    Program program(ui, options_in(folder));
    const bool measured = wisdom.has_new_plans();
    wisdom.keep_new_plans();
    program.window().show();
    QCoreApplication::processEvents();
    const double wall = double(t.nsecsElapsed()) * 1e-9;
    const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
    std::printf("start-up to the first window: %.3f s wall (%.3f s CPU), %s\n", wall, cpu,
                !had_file ? "no kept plans yet: measured and kept"
                : measured ? "kept plans read, some measured again" : "kept plans read, nothing measured");
    return 0;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1) return one_start(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir dir;
    const QString wisdom_path = dir.path() + "/config/" + FourierWisdom::file_name();

    const Times cold = start_program(dir.path(), QString(), false);
    const double cold_fft = transforms_ms();
    // What main() keeps after the first start.
    if (!FourierWisdom(wisdom_path).save()) std::printf("cannot write %s\n", qPrintable(wisdom_path));
    Times warm{1e9, 1e9};
    for (int k = 0; k < 3; ++k) {
        const Times t = start_program(dir.path(), wisdom_path, true);
        warm = {std::min(warm.wall, t.wall), std::min(warm.cpu, t.cpu)};
    }
    fftw_forget_wisdom();
    FourierWisdom reread(wisdom_path);
    const double warm_fft = transforms_ms();
    std::printf("start-up to the first window: %.3f s wall (%.3f s CPU) measuring the Fourier plans, %.3f s wall "
                "(%.3f s CPU) with the kept plans\n",
                cold.wall, cold.cpu, warm.wall, warm.cpu);
    std::printf("256 x 256 forward + inverse transform: %.3f ms with measured plans, %.3f ms with kept plans\n",
                cold_fft, warm_fft);
    return 0;
}
