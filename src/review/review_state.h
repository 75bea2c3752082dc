#pragma once
// The state of the review screen between the operator's actions: the work list and
// its current item, the pending animal's pictures, the ranked candidates and the one
// on show, the decision in progress and the picture display.
#include <QString>
#include <vector>
#include "review/photo_table.h"
#include "shared/database/project_rows.h"
#include "shared/numeric_types.h"

namespace tavrin {

// Where the review of an item stands; the decision buttons act only in their own
// stage, so that no button can log a match for an item that is not under review.
enum class ReviewStage {
    NoItem,      // no item loaded, or its photos are missing
    Reviewing,   // candidates on show: "Match", "Next extract"
    Confirming,  // "Match" pressed: confirm or "don't match"
    Deciding,    // add to the library or not
    Waiting,     // decided: "Next image" goes on
};

struct ReviewState {
    // The work list (vcheck_records) and its current row; past the end when
    // current_row equals its size. `work_list_key` is the animal ID or cell that the
    // list was opened for (real-time ident.), empty for the whole list.
    std::vector<VcheckRow> work_list;
    size_t current_row = 0;
    bool work_list_open = false;
    QString work_list_key;
    int vcheck_calls = 0;
    ReviewStage stage = ReviewStage::NoItem;

    bool has_item() const { return work_list_open && current_row < work_list.size(); }
    const VcheckRow& item() const { return work_list[current_row]; }

    // The pending animal: its ID (may become a library ID after a match), pictures
    // (pending_images, pending_photo_count) and first date (pending_first_date).
    QString pending_animal_id;
    PhotoTable pending_images;

    // Ranked candidates (candidate_records): ID and best score, best first.
    std::vector<IdScore> candidates;
    QString candidate_id;  // the candidate on show; empty when none
    Single candidate_score = 0;
    PhotoTable library_images;  // library_images, library_photo_count, library_first_date
    TempPair best_pair;         // "combine" only

    bool same_cell_next = false;
    bool match_requested = false;
    // Candidates confirmed for the item under review: each is logged and merged once.
    std::vector<QString> matched_ids;

    // Picture display.
    int lib_pic_count = 0;
    int first_lib_pic = 1;
    QString previous_key;
    int pending_flip = 1;
    QString shown_pending_cell;
    QString saved_facing;
    QString saved_side;
    bool pending_label_red = false;
    bool library_label_red = false;
};

}  // namespace tavrin
