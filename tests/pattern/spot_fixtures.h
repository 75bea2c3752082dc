#pragma once
// Small builders for the spot-stage tests: constant grids, binary images from text,
// and a fully usable analysis area.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>
#include "pattern/analysis_area.h"
#include "shared/grid.h"

namespace tavrin::testing {

struct OpenArea {
    Grid<Single> distance{kGridSize, kGridSize, 100.0f};
    Grid<Integer> mask{kGridSize, kGridSize, 0};
    AnalysisArea area(int border = 12) const { return {distance, mask, border}; }
};

// Draws `rows` ('#' = stripe cell) with its top-left character at (r0, c0).
inline void draw(Grid<Byte>& image, int r0, int c0, const std::vector<std::string>& rows) {
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            image(r0 + int(i), c0 + int(j)) = rows[i][j] == '#' ? 1 : 0;
}

inline std::vector<std::string> cut(const Grid<Byte>& image, int r0, int c0, int h, int w) {
    std::vector<std::string> out;
    for (int r = r0; r < r0 + h; ++r) {
        std::string line;
        for (int c = c0; c < c0 + w; ++c) line += image(r, c) ? '#' : '.';
        out.push_back(line);
    }
    return out;
}

inline int count_set(const Grid<Byte>& g) { return int(std::count_if(g.begin(), g.end(), [](Byte b) { return b != 0; })); }

}  // namespace tavrin::testing
