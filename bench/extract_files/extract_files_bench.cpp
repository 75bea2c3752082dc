// Times the files of one extract: all files but the key points (raw extract, compnew
// extract file, fingerprint file), and the key points by the MakeKeys program on one
// 256 by 256 extract. Run from the build's bin folder, where MakeKeys lies. The files go
// to a temporary folder in FOLDER (first argument; default the system's), which should
// lie on the disk whose syncs are to be measured.
//
// Every save is timed as it runs, with its files synced to the disk, and once more
// with the syncs left out (this program stands in for fsync() and fdatasync()), which
// is what a save cost before they were made.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include "outside/makekeys/sift_keys.h"
#include "outside/makekeys/gray_image.h"
#include "pattern/compnew_file.h"
#include "pattern/extract_bytes.h"
#include "pattern/extract_file_saver.h"
#include "pattern/seed_triangles.h"
#include "pattern/spot_dilation.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"

namespace {

using namespace tavrin;
using Clock = std::chrono::steady_clock;

// When true, the fsync and fdatasync defined below return 0 without reaching the system.
// time_saves flips it on every other save.
bool g_skip_syncs = false;

// Looks up the next definition of name after this program in the dynamic linker's search order,
// which is how the overrides below reach the system calls.
template <class Fn>
Fn next_definition(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Like a silent port, but pump_events runs Qt's pending events.
class QuietPort : public UiPort {
public:
    void beep(unsigned) override {}
    void pump_events() override { QCoreApplication::processEvents(); }

protected:
    MsgResult show_message(const QString& text, MsgButtons, MsgIcon, const QString&) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return MsgResult::Ok;
    }
};

// Fills a 256 by 256 extract with a background of 180 ± 40 (sine times cosine) minus twelve
// Gaussian dips of depth 120, clamped to 1..254. The response map holds 254 minus each value. Dip
// k is centred at (20 + 37k mod 216, 20 + 71k mod 216), which lies within 20 to 235, so k = 1 is
// centred at (57, 91).
void fill_extract(SharedState& s) {
    for (int r = 1; r <= 256; ++r)
        for (int c = 1; c <= 256; ++c) {
            double v = 180 + 40 * std::sin(r * 0.05) * std::cos(c * 0.07);
            for (int k = 0; k < 12; ++k) {
                const double sr = 20 + (k * 37) % 216, sc = 20 + (k * 71) % 216;
                // The dip falls off as exp(-d²/60), so at a distance of 10 cells it is 120 ×
                // e^(-100/60) ≈ 22.7.
                v -= 120 * std::exp(-((r - sr) * (r - sr) + (c - sc) * (c - sc)) / 60.0);
            }
            s.fft_input(r, c) = std::clamp(v, 1.0, 254.0);
            s.response_map(r, c) = Single(254 - s.fft_input(r, c));
        }
    // Rows 1 to 30 of column 1 are masked with -1.
    for (int r = 1; r <= 30; ++r) s.extract.mask(r, 1) = -1;
    SpotTable& t = s.spot_table;
    // Forty spots, centred by the same formula as the dips. spot_count is raised before each
    // store, so on an empty table the first spot lands at index 1.
    for (int k = 0; k < 40; ++k)
        t[++t.spot_count] = Spot{Single(100 - k), Single(20 + (k * 37) % 216), Single(20 + (k * 71) % 216), Single(1 + k % 3), 0};
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

}  // namespace

// Because the program defines fsync, calls that resolve through the dynamic linker land here. The
// system's fsync is looked up once, on the first call.
extern "C" int fsync(int fd) {
    static const auto real = next_definition<int (*)(int)>("fsync");
    return g_skip_syncs ? 0 : real(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto real = next_definition<int (*)(int)>("fdatasync");
    return g_skip_syncs ? 0 : real(fd);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The folder name ends in XXXXXX, which QTemporaryDir replaces to make it unique. It lies
    // under the first argument if one is given.
    QTemporaryDir temp(argc > 1 ? QString::fromLocal8Bit(argv[1]) + "/extract_files_bench-XXXXXX"
                                : QDir::tempPath() + "/extract_files_bench-XXXXXX");
    if (!temp.isValid()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", argc > 1 ? argv[1] : "the temporary folder");
        return 1;
    }
    const QString data = temp.path() + "/";
    QDir(data).mkdir("raw");

    auto state = std::make_unique<SharedState>();
    state->folders.data_folder = data;
    state->settings.pattern = "white_stripe";
    state->settings.show_n_spots = 40;
    // This proportion matches the 0.3 passed to dilation_radius below.
    state->settings.dilate_proportion = 0.3f;
    state->algy_letters.pairscan = "A";
    state->algy_letters.compnew_corr = "B";
    fill_extract(*state);
    // v, the count of 40 spots, is shared by the seeds, the dilation, the job and the in-memory
    // builds.
    const int v = 40;
    place_seeds(state->spot_table, v, 40, 12, state->seed_sets);
    const DilationImages dilation = dilate_spots(state->spot_table, v, dilation_radius(0.3, v));

    ExtractFileJob job;
    job.cell = "FROG_0001HD";
    job.counted_spots = v;
    job.dilation = &dilation;
    // MakeKeys is looked for beside this program, and its work goes to the temporary folder.
    job.key_points = {QCoreApplication::applicationDirPath(), temp.path()};
    QuietPort ui;

    const int n_files = 200;
    save_extract_files(*state, job, ui);  // warm-up
    // Synced and not, in turns, so that both meet the same load of the machine.
    const auto time_saves = [&](SharedState& s, int n) {
        double ms[2] = {0, 0};
        // Even turns sync and odd turns do not, each n times. The lambda returns the two averages
        // as (synced, unsynced).
        for (int i = 0; i < 2 * n; ++i) {
            g_skip_syncs = i % 2 == 1;
            const auto t = Clock::now();
            save_extract_files(s, job, ui);
            ms[i % 2] += ms_since(t);
        }
        // Syncs are left on for every save that follows.
        g_skip_syncs = false;
        return std::pair{ms[0] / n, ms[1] / n};
    };
    const auto [files_ms, files_unsynced_ms] = time_saves(*state, n_files);

    // Each file alone.
    const auto time_alone = [&](bool raw, bool compnew, bool fingerprint) {
        // Keeps only the files asked for by leaving the raw folder, or the compnew_corr or
        // pairscan letter, and takes the others away. It times synced saves only (.first), then
        // restores the letters and the raw folder.
        SharedState& s = *state;
        const auto letters = s.algy_letters;
        if (!raw) QDir(data + "raw").removeRecursively(); else QDir(data).mkdir("raw");
        if (!compnew) s.algy_letters.compnew_corr.clear();
        if (!fingerprint) s.algy_letters.pairscan.clear();
        const double ms = time_saves(s, n_files).first;
        s.algy_letters = letters;
        QDir(data).mkdir("raw");
        return ms;
    };
    const double compnew_ms = time_alone(false, true, false);
    const double raw_ms = time_alone(true, false, false);
    const double fp_ms = time_alone(false, false, true);

    // Builds the three files' bytes in memory without writing them, and each iteration passes its
    // own copy of the spot table.
    auto t0 = Clock::now();
    for (int i = 0; i < n_files; ++i) {
        SpotTable spots = state->spot_table;
        (void)raw_extract_bytes(state->fft_input);
        (void)build_compnew(block_means(state->fft_input, state->response_map, state->extract.mask, false), spots, v,
                            state->seed_sets, dilation, true);
        (void)fingerprint_image(state->fft_input, state->response_map, state->extract.mask, false);
    }
    const double build_ms = ms_since(t0) / n_files;

    t0 = Clock::now();
    for (int i = 0; i < n_files; ++i) (void)dilate_spots(state->spot_table, v, dilation_radius(0.3, v));
    const double seed_ms = ms_since(t0) / n_files;

    const int n_keys = 20;
    // PGM bytes of fft_input, fed both to the MakeKeys program and to the in-process parse below.
    const auto pgm = pgm_bytes(state->fft_input);
    size_t key_count = 0;
    t0 = Clock::now();
    for (int i = 0; i < n_keys; ++i) {
        // Runs the MakeKeys program, and a non-empty error ends the benchmark with 1.
        const QString error = make_key_points(job.key_points, pgm, ui);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    const double keys_ms = ms_since(t0) / n_keys;

    makekeys::GrayImage image;
    std::string error;
    makekeys::parse_pgm(std::string(pgm.begin(), pgm.end()), image, error);
    t0 = Clock::now();
    // key_count keeps the number of key points from the last in-process run, and it is printed
    // with the MakeKeys timing.
    for (int i = 0; i < n_keys; ++i) key_count = makekeys::find_sift_keys(image).size();
    const double sift_ms = ms_since(t0) / n_keys;

    // The whole "Save extract" with every letter: MakeKeys's key file moved in as well.
    state->algy_letters.compsift = "S";
    const auto [all_ms, all_unsynced_ms] = time_saves(*state, 50);
    state->algy_letters.compsift.clear();

    // 1000 / files_ms gives extracts per second, so 2.5 ms per extract prints 400.
    std::printf("extract files (raw, compnew, fingerprint), written: %.3f ms per extract (%.0f extracts/s)\n", files_ms,
                1000 / files_ms);
    // The sync cost is the difference between the two averages from the interleaved saves.
    std::printf("  the same without syncing to the disk:            %.3f ms (syncs cost %.3f ms)\n",
                files_unsynced_ms, files_ms - files_unsynced_ms);
    std::printf("  of which building the bytes in memory:           %.3f ms\n", build_ms);
    std::printf("  raw extract file alone:                          %.3f ms\n", raw_ms);
    std::printf("  compnew extract file alone:                      %.3f ms\n", compnew_ms);
    std::printf("  fingerprint file alone:                          %.3f ms\n", fp_ms);
    std::printf("dilation images of 40 spots:                        %.3f ms\n", seed_ms);
    std::printf("MakeKeys program on one 256x256 extract:            %.2f ms per extract (%zu key points)\n", keys_ms,
                key_count);
    std::printf("  of which SIFT in process:                         %.2f ms\n", sift_ms);
    std::printf("Save extract with every letter (MakeKeys included): %.2f ms per extract\n", all_ms);
    std::printf("  the same without syncing to the disk:            %.2f ms (syncs cost %.2f ms)\n", all_unsynced_ms,
                all_ms - all_unsynced_ms);
    return 0;
}
