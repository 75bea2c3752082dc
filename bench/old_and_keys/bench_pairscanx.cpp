// pairscanx fingerprint pairs per second on one core: a run of 200 pending against
// 200 library fingerprints, first held in memory (the comparison itself, grid
// preparation included), then as a real run of the program on fingerprint files
// written by printkeep (process start, list and file reading, results writing).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include "outside/pairscanx/scan_run.h"
#include "outside/printkeep/fingerprint.h"
#include "shared/helpers/random_draws.h"

using namespace tavrin::pairscanx;

namespace {

// Each block is 31 + 10 v truncated to a byte, where v sums three sinusoids of row, column and
// their sum, so v lies in [-3, 3] and blocks run from 1 to 61 (v = 0.55 gives 36.5, stored as 36);
// in the first eight rows a block is replaced by kMaskedBlock wherever draw_whole(rng, 0, 9) falls
// below 5. Each call advances rng, so the call order in main fixes every source.
BlockSource smooth_source(std::mt19937& rng) {
    double f[4], p[4];
    for (int k = 0; k < 4; ++k) {
        f[k] = tavrin::draw_between(rng, 0.05, 0.35);
        p[k] = tavrin::draw_between(rng, 0, 6.28);
    }
    BlockSource s;
    s.rows = s.cols = 64;
    s.pool_rows = s.pool_cols = 2;
    s.blocks.resize(64 * 64);
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            const double v = std::sin(f[0] * r + p[0]) + std::cos(f[1] * c + p[1]) + std::sin(f[2] * (r + c) + p[2]);
            s.blocks[size_t(r * 64 + c)] = (r < 8 && tavrin::draw_whole(rng, 0, 9) < 5) ? kMaskedBlock : std::uint8_t(31 + 10 * v);
        }
    return s;
}

}  // namespace

// The whole program on files: one run as the old-style driver starts it.
void real_run(const std::map<std::string, BlockSource>& files, const std::vector<std::string>& pending,
              const std::vector<std::string>& library, const QString& program) {
    // The temporary directory and every file in it are removed when dir leaves scope, so the
    // results size below must be read before real_run returns.
    QTemporaryDir dir;
    const QString fp = dir.path() + "/oldlib";
    QDir().mkpath(fp);
    for (const auto& [path, source] : files) {
        // The 64 x 64 blocks go into the top-left corner of a 256 x 256 image, with every other
        // cell left at zero.
        std::vector<tavrin::Byte> image(256 * 256, 0);
        for (int a = 0; a < 64; ++a)
            for (int b = 0; b < 64; ++b) image[size_t(a * 256 + b)] = source.blocks[size_t(a * 64 + b)];
        // Keys in main have the form "f/p0", so dropping the first two characters leaves the bare
        // file name used for the name field and for the file on disk.
        const std::string cell = path.substr(2);
        tavrin::printkeep::Fingerprint print;
        const tavrin::printkeep::FingerprintParams params{64, 64, 17, 17, 16, 16, 2, 2};
        const double tuning[6] = {};
        // Zero-filled, so the copied name is followed by zeros up to 80 bytes.
        tavrin::Byte name[80] = {};
        std::copy(cell.begin(), cell.end(), name);
        tavrin::printkeep::make_fingerprint(params, tuning, name, image.data(), print);
        const auto bytes = tavrin::printkeep::encode_fingerprint(print);
        QFile f(fp + "/" + QString::fromStdString(cell));
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    auto list = [&](const QString& name, const std::vector<std::string>& names) {
        QFile f(dir.path() + "/" + name);
        f.open(QIODevice::WriteOnly);
        // Each name is written on its own line, ending in CRLF.
        for (const auto& n : names) f.write(QByteArray::fromStdString(n) + "\r\n");
    };
    list("pending_filesHeadM.txt", pending);
    list("library_filesHeadM.txt", library);
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QElapsedTimer timer;
    timer.start();
    process.start(program, {fp, "pending_filesHeadM.txt", fp, "library_filesHeadM.txt", "HeadMp_results.txt",
                            "pairscan.ini", "true"});
    // A timeout of -1 waits for as long as the program runs, so the timer covers process start,
    // reading the lists and files, and writing the results.
    process.waitForFinished(-1);
    const double s = double(timer.nsecsElapsed()) * 1e-9;
    // Pending are also compared with each other, unordered: 200 x 200 + 200 x 199 / 2 = 40,000 +
    // 19,900 = 59,900 pairs.
    const double pairs = double(pending.size() * library.size() + pending.size() * (pending.size() - 1) / 2);
    std::printf("pairscanx program on files, 200 pending (with each other) and 200 library: %.0f pairs in %.3f s, "
                "%.0f pairs per second (exit code %d, %lld bytes of results)\n",
                pairs, s, pairs / s, process.exitCode(), QFile(dir.path() + "/HeadMp_results.txt").size());
}

int main(int argc, char** argv) {
    // The application object supplies applicationDirPath, used below to find the program.
    QCoreApplication app(argc, argv);
    // A fixed seed makes every run build the same 400 sources.
    std::mt19937 rng(3);
    std::map<std::string, BlockSource> files;
    std::vector<std::string> pending, library;
    for (int k = 0; k < 200; ++k) {
        pending.push_back("p" + std::to_string(k));
        library.push_back("l" + std::to_string(k));
        files["f/" + pending.back()] = smooth_source(rng);
        files["f/" + library.back()] = smooth_source(rng);
    }
    // The loader serves sources from memory, so the timing below has no file reading; files.at
    // throws std::out_of_range for any path that is not a key of files.
    const PrintLoader loader = [&](const std::string& path, BlockSource& out, std::string&) {
        out = files.at(path);
        return true;
    };
    ScanJob job{"f", "", "f", "", "", "", false};
    const auto start = std::chrono::steady_clock::now();
    const std::string text = scan_lines(job, pending, library, ScanSettings{}, loader);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Only pending x library here (40,000 pairs), unlike the count in real_run.
    const double pairs = double(pending.size() * library.size());
    std::printf("pairscanx, 64 x 64 block fingerprints, 200 x 200: %.0f pairs in %.3f s, %.1f us per pair, %.0f pairs "
                "per second (%zu bytes of results)\n",
                pairs, s, 1e6 * s / pairs, pairs / s, text.size());
    // The pairscanx program is expected in the same directory as this executable.
    real_run(files, pending, library, QCoreApplication::applicationDirPath() + "/pairscanx");
}
