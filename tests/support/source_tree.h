#pragma once
// A file of the source tree (data/sample/...) for tests that read one. Found from the
// test program's folder (build/bin) first: where the compiler was given relative paths
// (a compiler cache rewriting them), __FILE__ is relative and tests run from their own
// folders, so a path beside the source file alone would not be found.
#include <filesystem>
#include <system_error>

namespace tavrin::testing {

inline std::filesystem::path source_tree_file(const std::filesystem::path& relative) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto from_build = exe.parent_path() / "../.." / relative;
        if (std::filesystem::exists(from_build, ec)) return from_build;
    }
    return std::filesystem::path(__FILE__).parent_path() / "../.." / relative;
}

}  // namespace tavrin::testing
