#pragma once
// One run of pairscanx: the command line, the two list files, the fingerprints they
// name and the lines appended to the results file.
//
// pairscanx <pending folder> <pending list> <library folder> <library list>
//           <results file> <settings file> <true|false>
//
// The lists hold one cell name a line (CR LF, LF or CR). "true" marks the first run
// of an aspect and side: the pending cells are then also compared with each other
// ("$ pending pending"); every run compares each pending cell with each library cell
// ("$ pending library"). A fingerprint that cannot be read gives one line
// "Can't read fingerprint <cell>: <reason>" and is left out. All lines of a run are
// appended together at its end; when they cannot all be written (a full disk) the file
// is cut back to its earlier length, so a run that fails leaves the file as it was.
// Exit codes: 0 done, 2 bad command line, 3 a list file cannot be read, 4 the results
// file cannot be written, 5 the settings file exists but cannot be read.
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "block_grid.h"
#include "masked_correlation.h"

namespace tavrin::pairscanx {

enum ExitCode { kDone = 0, kBadCommandLine = 2, kBadList = 3, kCannotWrite = 4, kBadSettings = 5 };

struct ScanJob {
    std::string pending_folder, pending_list, library_folder, library_list, results_file, settings_file;
    bool first_run = false;
};

std::optional<ScanJob> parse_arguments(const std::vector<std::string>& args, std::string& error);

// The block image of one fingerprint file as the comparison needs it.
struct BlockSource {
    std::vector<std::uint8_t> blocks;  // rows x cols, 0..63, 64 masked
    int rows = 0, cols = 0, pool_rows = 1, pool_cols = 1;
};
using PrintLoader = std::function<bool(const std::string& path, BlockSource& out, std::string& error)>;

// Names of a list file, empty lines left out; nothing and the reason when it cannot
// be read (a folder included).
std::optional<std::vector<std::string>> read_list(const std::string& path, std::string& reason);
std::vector<std::string> parse_list(const std::string& text);

// A cell name that may be a file name in the fingerprint folder.
bool usable_name(const std::string& name);
std::string join_path(const std::string& folder, const std::string& name);

// Score text: up to 7 significant digits, "." as decimal point.
std::string score_text(double score);

// The lines of one run (each ending CR LF).
std::string scan_lines(const ScanJob& job, const std::vector<std::string>& pending,
                       const std::vector<std::string>& library, const ScanSettings& settings,
                       const PrintLoader& loader);

// The whole run; messages for the operator go to `messages`.
int run_scan(const ScanJob& job, const PrintLoader& loader, std::vector<std::string>& messages);

}  // namespace tavrin::pairscanx
