#pragma once
// The program's shared state, gathered in one place and passed by reference to the
// code that uses it. Nothing else in the program is global.
#include <QString>
#include <array>
#include <vector>
#include "grid.h"
#include "numeric_types.h"
#include "settings.h"
#include "spot_table.h"

namespace tavrin {

// One row of the aspect list, every field kept as text.
struct AspectListRow {
    QString aspect;         // e.g. "Head", "Skin", "LegCode"
    QString aspect_letter;  // two characters ending every cell name of the aspect
    QString cell_type;      // "lateral" marks an aspect with left and right sides
    QString pattern;        // "black_stripe", "white_stripe", "none", "...dots..."
    QString show_n_spots;   // decimal text
    QString all_green;      // "True" or "False"
};

// The algorithm letters. A letter switches its algorithm on when it holds more than
// blanks; every reader asks here, so a letter of blanks alone is off everywhere.
struct AlgyLetters {
    QString pairscan;
    QString compnew_corr;
    QString compnew_spot;
    QString legcode;
    QString compsift;

    static bool is_on(const QString& letter) { return !letter.trimmed().isEmpty(); }
    bool old_style() const { return is_on(pairscan); }
    bool new_style() const { return is_on(compnew_spot) || is_on(compnew_corr); }
    bool legcodes() const { return is_on(legcode); }
    bool key_points() const { return is_on(compsift); }
};

struct IdMerge {
    QString old_id;
    QString surviving_id;
};

struct Folders {
    QString data_folder;     // ends in "/"
    QString newpics_folder;  // ends in "/"
    QString database_path;
};

// The extract left by the extraction window: the first index runs around the body,
// the second along it.
struct Extract {
    Grid<double> values{kGridSize, kGridSize};
    std::array<Grid<Integer>, 3> rgb{Grid<Integer>(kGridSize, kGridSize), Grid<Integer>(kGridSize, kGridSize),
                                     Grid<Integer>(kGridSize, kGridSize)};
    Grid<Integer> mask{kGridSize, kGridSize};  // -1 marks a masked cell
    bool has_mask = false;
    bool accepted = false;
    bool scrapped = false;
};

// Loop state of the comparison drivers, read by the results intake.
struct CompareLoop {
    QString loop_aspect;
    QString loop_aspect_letter;
    QString loop_side;
};

struct SharedState {
    static constexpr int kMaxAspects = 10;
    static constexpr int kMaxMerges = 100;
    static constexpr int kCellLookupSize = 200000;

    Folders folders;
    Settings settings;

    // The screen's size in twips, set by the main window at start-up and read by the
    // extraction window for its own sizing.
    Long screen_width = 0;
    Long screen_height = 0;
    // Orientation factor of the review's pending picture.
    Integer pending_flip = 1;

    std::array<AspectListRow, kMaxAspects> aspect_list{};
    int aspect_count = 0;

    AlgyLetters algy_letters;
    std::array<QString, 3> side_letters{"L", "R", "M"};

    // cell_lookup[cell_no] = {animal ID, cell name}; index 0 unused. Empty until a
    // set-up press fills it, then as long as the highest cell number filled needs
    // (at most kCellLookupSize + 1): rows past its end read as empty, so readers
    // check the size first.
    struct CellLookupRow {
        QString id;
        QString cell;
    };
    std::vector<CellLookupRow> cell_lookup;
    // Puts one row into cell_lookup, growing it as far as the number needs (rows
    // between keep what they held). False, and nothing kept, for a number outside
    // 1..kCellLookupSize.
    bool set_cell_lookup(int cell_no, const QString& id, const QString& cell) {
        if (cell_no < 1 || cell_no > kCellLookupSize) return false;
        if (size_t(cell_no) >= cell_lookup.size()) cell_lookup.resize(size_t(cell_no) + 1);
        cell_lookup[size_t(cell_no)] = {id, cell};
        return true;
    }

    bool in_test_run = false;
    QString match_word;
    Integer border_width = 0;

    std::array<IdMerge, kMaxMerges> id_merges{};
    int merge_count = 0;

    CompareLoop compare_loop;

    // Extract and the pattern analysis grids.
    Extract extract;
    Grid<double> fft_input{kGridSize, kGridSize};
    Grid<Single> response_map{kGridSize, kGridSize};
    Grid<Single> distance_map{kGridSize, kGridSize, 100.0f};
    double response_mean = 0;
    double response_sd = 0;
    SpotTable spot_table;
    SeedSets seed_sets;
};

}  // namespace tavrin
