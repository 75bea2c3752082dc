#pragma once
// Where the mode driver and the extraction loop hand over to the later subsystems.
// Each slot is filled by the program's start-up with the subsystem's entry point; an
// empty slot is a piece that this build does not have, and the caller reports it
// (see missing_handover_message) instead of pretending the work was done.
#include <QString>
#include <functional>

namespace tavrin {

struct ModeHandovers {
    using Entry = std::function<void()>;

    // Extraction workbench: shows the extraction window modally and returns when it
    // closes, leaving extract.accepted / extract.scrapped and the extract grids.
    Entry extraction_window;
    // Pattern analysis of an accepted extract.
    Entry edge_distance_map;
    Entry show_extract;
    // Wavelet filter banks, built from the current filter-bank settings.
    Entry calc_dot_wavelet;
    Entry calc_stripe_wavelet;
    // Batch comparison drivers and the hand-over of compared cells to review. A batch
    // compare press opens one comparison run (begin_compare_run, optional) that the
    // drivers and ChangePtoV share, and closes it afterwards (end_compare_run).
    Entry begin_compare_run;
    Entry end_compare_run;
    Entry compare_old_style;
    Entry compare_new_style;
    Entry compare_legcodes;
    Entry compare_sift_keys;
    Entry ChangePtoV;
    // Visual confirmation: shows the next review item.
    Entry vcheck;
    // Applies the pending identity merges to the database.
    Entry apply_id_merges;
    // Test mode: ranks the library against itself.
    Entry run_test_ranking;
};

// The operator's message for a piece of the workflow that this build lacks.
inline QString missing_handover_message(const QString& piece) {
    return QStringLiteral("This build of tavrin does not have %1 yet, so this mode cannot go on. "
                          "Nothing has been changed in the database for this step.")
        .arg(piece);
}

}  // namespace tavrin
