#pragma once
// A project for the review bench: a library of animals and a few pending animals
// waiting for visual confirmation ("V"), with table temp as the comparisons leave it:
// one row per pending cell, library cell of the same aspect and side, and algorithm
// letter. Every picture has a photograph in newpic/ (links to one small file).
//
// Library animal: 2 encounters x 2 pictures x 2 cells (Head on side M; Flank on side
// L or R), photographed in 2003. Pending animal: 1 encounter x 2 pictures x 2 cells,
// photographed in 2005. Letters: "c" and "s" for both aspects.
#include <QString>
#include "support/fixture_db.h"

namespace tavrin::bench {

struct ReviewProjectSize {
    int library_cells = 10000;
    int pending_animals = 8;
};

struct ReviewProjectCounts {
    int library_cells = 0;
    int pending_cells = 0;
    long long temp_rows = 0;
};

// Fills an empty project database (schema only) and its folder's newpic/.
ReviewProjectCounts fill_review_project(testing::FixtureDb& fx, ReviewProjectSize size);

}  // namespace tavrin::bench
