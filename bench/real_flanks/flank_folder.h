#pragma once
// A folder of flank extracts: labels.txt ("name id quality" a line) and one 256 by 256
// binary grey PGM per name.
#include <QString>
#include <vector>
#include "shared/grid.h"

namespace tavrin::bench {

struct FlankPicture {
    QString name;
    QString id;
    QString quality;  // good, oblique, occluded, dark
    Grid<double> grey{kGridSize, kGridSize};  // (row, column) from (1, 1): row 1 is the back
};

// Throws std::runtime_error naming the file that cannot be used.
std::vector<FlankPicture> read_flank_folder(const QString& folder);

}  // namespace tavrin::bench
