// pairscanx: old-style comparison of fingerprint files; see scan_run.h for the
// command line, the files and the exit codes.
#include <cstdio>
#include <string>
#include <vector>
#include "detail_cache.h"
#include "scan_run.h"

int main(int argc, char** argv) {
    using namespace tavrin::pairscanx;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto job = parse_arguments(args, error);
    if (!job) {
        std::fprintf(stderr, "pairscanx: %s\n", error.c_str());
        return kBadCommandLine;
    }
    std::vector<std::string> messages;
    const int code = run_scan(*job, load_blocks_cached, messages);
    for (const std::string& m : messages) std::fprintf(stderr, "pairscanx: %s\n", m.c_str());
    return code;
}
