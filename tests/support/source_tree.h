#pragma once
// A file of the source tree (data/sample/...) for tests that read one, by the absolute
// source folder the build was configured with: __FILE__ may be relative (a compiler cache
// rewrites paths) and tests run from their own folders.
#include <QString>
#include <filesystem>

namespace tavrin::testing {

inline std::filesystem::path source_tree_file(const std::filesystem::path& relative) {
    return std::filesystem::path(TAVRIN_SOURCE_DIR) / relative;
}

// The sample body-model file, which the sample project and the extraction tests use.
inline QString sample_model_path() {
    return QString::fromStdString(source_tree_file("data/sample/quadruped_body_model.txt").string());
}

}  // namespace tavrin::testing
