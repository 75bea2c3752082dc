#pragma once
// Extracts the sample library's pattern cells as an operator would in batch extract:
// the extraction window's session marked from the body outline the generator drew,
// OK, the pattern analysis with the spots counted and seeds placed at their opening
// settings, and "Save extract"; the cell then joins the library ("L").
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>
#include "synthetic_animal.h"

namespace tavrin::sample {

// One library picture: its pattern cell and how its photograph was drawn.
struct LibraryPicture {
    QString cell;
    PatternKind kind = PatternKind::Stripes;
    std::uint32_t seed = 0;
    int photo = 0;
};

struct LibraryExtractJob {
    QString folder;        // the project folder, ending in '/'
    QString database;      // its database file
    QString tools_folder;  // folder of MakeKeys
    std::vector<LibraryPicture> pictures;
    std::function<void(int done, int total, const QString& cell)> progress;
};

// Throws std::runtime_error naming the cell and the reason when a picture cannot be
// extracted or saved; the cells saved before it keep their files and "L".
void extract_library_cells(const LibraryExtractJob& job);

}  // namespace tavrin::sample
