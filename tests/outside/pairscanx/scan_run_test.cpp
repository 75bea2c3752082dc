/*
 * Runs the scan through scan_lines and run_scan with fingerprints held in memory and checks the CR
 * LF lines it writes: Can't lines, the pending-pending and pending-library blocks, and scored
 * pairs. FakeFolder's loader stands in for disk reads and records each path asked for, so tests
 * can check which files were opened and in what order. Other tests cover argument and settings
 * parsing, and run_scan's exit codes and appending, where a failed run must leave the results file
 * as it was.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include "outside/pairscanx/scan_run.h"
#include "outside/pairscanx/scan_settings.h"
#include "support/disk_space/disk_space_limit.h"

namespace {

using namespace tavrin::pairscanx;

// The same seed always gives the same source: 64 by 64 blocks pooled 2 by 2, each block drawn from
// 0..63.
BlockSource random_source(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> v(0, 63);
    BlockSource s;
    s.rows = s.cols = 64;
    s.pool_rows = s.pool_cols = 2;
    s.blocks.resize(64 * 64);
    for (auto& b : s.blocks) b = std::uint8_t(v(rng));
    return s;
}

// Fingerprints held in memory by path; a path missing from the map cannot be read.
struct FakeFolder {
    std::map<std::string, BlockSource> files;
    std::vector<std::string> asked;
    // The lambda keeps a pointer to this FakeFolder, so the folder must outlive every use of the
    // loader. Each call is recorded in asked, including calls for paths that fail.
    PrintLoader loader() {
        return [this](const std::string& path, BlockSource& out, std::string& error) {
            asked.push_back(path);
            auto it = files.find(path);
            if (it == files.end()) {
                // The CR LF in this message comes out in the results as two spaces, so the Can't
                // line stays one line.
                error = "no such file\r\n(really)";
                return false;
            }
            out = it->second;
            return true;
        };
    }
};

// Text after the last CR LF fails the test and is dropped; an empty string gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t e = text.find("\r\n", at);
        EXPECT_NE(e, std::string::npos) << "every line ends in CR LF";
        if (e == std::string::npos) break;
        out.push_back(text.substr(at, e - at));
        at = e + 2;
    }
    return out;
}

// Drops the score: "A,B,0.5" gives "A,B".
std::string name_pair(const std::string& line) { return line.substr(0, line.rfind(',')); }

TEST(PairscanRun, WritesBlocksPairsAndCantLines) {
    FakeFolder folder;
    for (const char* n : {"A", "B", "C"}) folder.files["/p/oldlib/" + std::string(n)] = random_source(n[0]);
    for (const char* n : {"D", "A"}) folder.files["/l/oldlib/" + std::string(n)] = random_source(n[0]);
    // Library A is the very same source as pending A, yet no A,A pair is expected below.
    folder.files["/l/oldlib/A"] = folder.files["/p/oldlib/A"];
    // The pending folder has no closing slash and the library folder has one.
    ScanJob job{"/p/oldlib", "", "/l/oldlib/", "", "", "", true};

    const auto lines =
        lines_of(scan_lines(job, {"A", "B", "C"}, {"D", "A", "X", "../up"}, ScanSettings{}, folder.loader()));
    // Can't lines come first, though X is listed after D and A. Pending pairs follow in list
    // order, then each pending fingerprint against each library one.
    std::vector<std::string> expect = {"Can't read fingerprint X: no such file  (really)",
                                       "Can't read fingerprint ../up: not a usable file name",
                                       "$ pending pending", "A,B", "A,C", "B,C", "$ pending library", "A,D", "B,D",
                                       "B,A", "C,D", "C,A"};
    ASSERT_EQ(lines.size(), expect.size());
    for (size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(lines[k][0] == '$' || lines[k].starts_with("Can't") ? lines[k] : name_pair(lines[k]), expect[k]);
    // The path with ".." was never opened; the folder with a closing "/" got no second one.
    for (const auto& p : folder.asked) EXPECT_EQ(p.find(".."), std::string::npos);
    // Pending A, B and C are read first (asked 0..2), so library D comes at index 3.
    EXPECT_EQ(folder.asked[3], "/l/oldlib/D");

    // Scores are C-locale numbers of at most 7 significant digits.
    const std::string& pair = lines[3];
    const std::string score = pair.substr(pair.rfind(',') + 1);
    // Ten characters fit a sign, "0." and seven digits, as in -0.1234567.
    EXPECT_LE(score.size(), 10u);
    EXPECT_NO_THROW((void)std::stod(score));
}

TEST(PairscanRun, LaterRunsAndSinglePendingCellsHaveNoPendingBlock) {
    FakeFolder folder;
    for (const char* n : {"A", "B", "L"}) folder.files["f/" + std::string(n)] = random_source(n[0]);
    // first_run is false, so two pending fingerprints still get no pending-pending block: header,
    // A,L and B,L.
    ScanJob job{"f", "", "f", "", "", "", false};
    auto lines = lines_of(scan_lines(job, {"A", "B"}, {"L"}, ScanSettings{}, folder.loader()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "$ pending library");

    // On a first run a lone pending fingerprint has no partner, so again there is no
    // pending-pending block.
    job.first_run = true;
    lines = lines_of(scan_lines(job, {"A"}, {"L"}, ScanSettings{}, folder.loader()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "$ pending library");
    // Nothing listed: nothing written.
    EXPECT_EQ(scan_lines(job, {}, {}, ScanSettings{}, folder.loader()), "");
}

TEST(PairscanRun, DifferentLayoutsAreReportedNotCompared) {
    FakeFolder folder;
    folder.files["f/A"] = random_source(1);
    BlockSource small = random_source(2);
    small.rows = small.cols = 32;
    small.blocks.resize(32 * 32);
    folder.files["f/B"] = small;
    ScanJob job{"f", "", "f", "", "", "", false};
    // A 64 by 64 source against a 32 by 32 one gives a Can't compare line instead of a pair.
    const auto lines = lines_of(scan_lines(job, {"A"}, {"B"}, ScanSettings{}, folder.loader()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Can't compare A with B: different fingerprint layouts");
}

TEST(PairscanRun, CommandLineAndSettings) {
    std::string error;
    EXPECT_FALSE(parse_arguments({"a", "b"}, error));
    // The last argument must read as a truth value; the error names what was given, and TRUE in
    // capitals is accepted.
    EXPECT_FALSE(parse_arguments({"f", "p.txt", "f", "l.txt", "r.txt", "pairscan.ini", "maybe"}, error));
    EXPECT_NE(error.find("maybe"), std::string::npos);
    const auto job = parse_arguments({"f", "p.txt", "f", "l.txt", "r.txt", "pairscan.ini", "TRUE"}, error);
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->first_run);
    EXPECT_EQ(job->results_file, "r.txt");

    std::vector<std::string> notes;
    const ScanSettings s =
        parse_settings("# search\r\ncoarse_range = 3\r\nfine_range=9\r\nmin_overlap=0.25\r\ncolour=red\r\n", notes);
    EXPECT_EQ(s.coarse_range, 3);
    EXPECT_EQ(s.fine_range, ScanSettings{}.fine_range);  // out of range: default kept
    EXPECT_EQ(s.min_overlap, 0.25);
    EXPECT_EQ(notes.size(), 2u);
    notes.clear();
    EXPECT_EQ(read_settings("/nonexistent/pairscan.ini", notes)->coarse_range, ScanSettings{}.coarse_range);
    EXPECT_TRUE(notes.empty());
}

TEST(PairscanRun, AppendsToTheResultsFileAndLeavesItAloneOnFailure) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString() + "/";
    auto write = [](const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    FakeFolder folder;
    folder.files[d + "fp/A"] = random_source(1);
    folder.files[d + "fp/B"] = random_source(2);
    // The blank line is skipped and the bare LF ending is accepted.
    write(d + "pending.txt", "A\r\n\r\n");
    write(d + "library.txt", "B\n");
    write(d + "results.txt", "earlier\r\n");
    ScanJob job{d + "fp", d + "pending.txt", d + "fp", d + "library.txt", d + "results.txt", d + "none.ini", true};
    std::vector<std::string> messages;
    EXPECT_EQ(run_scan(job, folder.loader(), messages), kDone);
    const std::string text = read(d + "results.txt");
    // One pending fingerprint on a first run, so the new lines start with the pending-library
    // header.
    EXPECT_TRUE(text.starts_with("earlier\r\n$ pending library\r\nA,B,")) << text;

    job.library_list = d + "missing.txt";
    // An unreadable list stops the run before the results file is touched.
    EXPECT_EQ(run_scan(job, folder.loader(), messages), kBadList);
    EXPECT_EQ(read(d + "results.txt"), text);
    job.library_list = d + "library.txt";
    job.results_file = d + "no/such/folder/results.txt";
    messages.clear();
    EXPECT_EQ(run_scan(job, folder.loader(), messages), kCannotWrite);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "cannot open the results file " + job.results_file + ": No such file or directory");

    // A disk with room for part of the lines: the system's reason, and the file cut
    // back to where the last whole run ended.
    job.results_file = d + "results.txt";
    messages.clear();
    {
        // The limit lasts only until the end of this scope.
        tavrin::testing::DiskSpaceLimit limit(dir.path(), 10);
        EXPECT_EQ(run_scan(job, folder.loader(), messages), kCannotWrite);
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "writing the results file " + job.results_file + " failed: No space left on device");
    EXPECT_EQ(read(d + "results.txt"), text);
}

}  // namespace
