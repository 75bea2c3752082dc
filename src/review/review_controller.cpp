/*
 * Drives visual confirmation one work-list item at a time. vcheck_body loads an item and its
 * candidates, show_candidate puts one candidate and its library pictures on show, and the click
 * handlers move ReviewState's stage through Reviewing, Confirming, Deciding and Waiting. Review
 * state lives in r_; the run state, queries, database and view are reached through c_. Each public
 * entry runs its body inside guarded, so a fault shows error_text and ends the program. Each
 * confirmed match is written to the database at once and also counted in SharedState; from the
 * second vcheck call on, apply_id_merges runs before the list is reloaded.
 */
#include "review/review_controller.h"
#include <algorithm>
#include "review/apply_id_merges.h"
#include "review/match_rules.h"
#include "review/review_error.h"

namespace tavrin {

namespace {

const QString kPend = QStringLiteral("picPendImage");
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

}  // namespace

// pictures_ keeps references into r_ and c_, which are declared before it and are therefore built
// first.
ReviewController::ReviewController(ReviewContext context)
    : c_(std::move(context)), pictures_(r_, c_.state.folders, c_.view, c_.ui) {}

// Example: ("vcheck", "x") gives "Error in vcheck: <x>, any matches will be saved".
QString ReviewController::error_text(const QString& procedure, const QString& description) {
    return QStringLiteral("Error in ") + procedure + QStringLiteral(": <") + description +
           QStringLiteral(">, any matches will be saved");
}

void ReviewController::error_exit(const QString& procedure, const QString& description) {
    c_.ui.message(error_text(procedure, description), MsgButtons::Ok);
    // error_exit is declared [[noreturn]], so end_program must not return here.
    c_.ui.end_program();  // its end hook applies the recorded merges
}

template <class Body>
void ReviewController::guarded(const char* procedure, Body&& body) {
    const QString name = QString::fromLatin1(procedure);
    // ProgramEnded is handled first, so the later handlers never see it, whatever it derives from.
    try {
        body();
    } catch (const ProgramEnded&) {
        throw;  // an inner procedure has already ended the program
    } catch (const ReviewError& e) {
        error_exit(name, e.description());
    } catch (const DatabaseError& e) {
        error_exit(name, e.message());
    } catch (const std::exception& e) {
        error_exit(name, QString::fromLocal8Bit(e.what()));
    }
}

// The choice is read from the queries on every call and is never cached.
bool ReviewController::combine() const { return c_.queries.choices().combine; }

// ---------------------------------------------------------------- work list

void ReviewController::load_work_list(std::vector<VcheckRow> rows) {
    r_.work_list = std::move(rows);
    // Every load starts again at the first row.
    r_.current_row = 0;
    r_.work_list_open = true;
}

void ReviewController::open_work_list() {
    // An empty key makes reload_work_list take the whole list again.
    r_.work_list_key.clear();
    load_work_list(c_.queries.vcheck_list());
    // With the count at 0, the next vcheck counts as the first call: no merges are applied and the
    // list is not reloaded.
    r_.vcheck_calls = 0;
}

void ReviewController::open_work_list_for_item(const QString& key) {
    r_.work_list_key = key;
    load_work_list(c_.queries.vcheck_item(key));
    r_.vcheck_calls = 0;
}

// Opened again the way it was opened: decided items have left it, and its IDs are
// the ones after the merges just applied.
void ReviewController::reload_work_list() {
    load_work_list(r_.work_list_key.isEmpty() ? c_.queries.vcheck_list() : c_.queries.vcheck_item(r_.work_list_key));
}

// The next algorithm letter of the cell under review, in the list as it reads now:
// a confirmed match may have renamed the pending animal.
void ReviewController::move_to_next_letter() {
    // If there is no next row, the list is reloaded and review starts from row 0.
    const size_t next = r_.current_row + 1;
    if (next >= r_.work_list.size()) {
        reload_work_list();
        return;
    }
    // Copied before the reload, which replaces the vector; the row is then found again by cell and
    // extension, not by index. If it is gone, current_row stays 0.
    const VcheckRow wanted = r_.work_list[next];
    reload_work_list();
    for (size_t k = 0; k < r_.work_list.size(); ++k)
        if (r_.work_list[k].cell == wanted.cell && r_.work_list[k].extension == wanted.extension) {
            r_.current_row = k;
            return;
        }
}

// ---------------------------------------------------------------- vcheck

void ReviewController::vcheck() {
    guarded("vcheck", [this] { vcheck_body(); });
}

void ReviewController::vcheck_body() {
    c_.view.set_picture(kPend, {});
    // Without an opened work list (the caller left it to us) the whole list is taken.
    if (!r_.work_list_open) open_work_list();
    // The count decides below whether merges are applied and the list is reloaded.
    ++r_.vcheck_calls;
    // Nothing of the previous item may be matched from here on.
    r_.stage = ReviewStage::NoItem;
    r_.match_requested = false;
    r_.candidates.clear();
    r_.candidate_id.clear();
    r_.best_pair = {};
    r_.matched_ids.clear();
    if (r_.vcheck_calls > 1) {
        // Merges recorded while the previous item was reviewed are applied before its list is read
        // again.
        apply_id_merges(c_.db, c_.queries);
        // A move to the next letter only happens without "combine"; setup_choice sets
        // same_cell_next before it calls vcheck.
        const bool next_letter = !combine() && r_.same_cell_next;
        r_.same_cell_next = false;
        if (next_letter) {
            move_to_next_letter();
        } else {
            // Decided items have left the list: their AutoMatch is no longer "V".
            reload_work_list();
        }
    }
    if (!r_.has_item()) {
        // Real-time ident.: the saved cell has nothing to review (its comparison did
        // not finish and said so); the next picture is one press away.
        if (!r_.work_list_key.isEmpty() && r_.vcheck_calls == 1) {
            c_.view.set_visible(QStringLiteral("cmdStart"), true);
            return;
        }
        c_.ui.end_program();
    }

    const VcheckRow item = r_.item();
    r_.pending_animal_id = item.id;
    // load_photo_table throws ReviewError beyond 200 photos; guarded reports it under "vcheck".
    r_.pending_images = load_photo_table(c_.queries.encounter_photos(item.id), c_.state.folders.newpics_folder, item.id);

    if (r_.pending_images.count() == 0) {
        c_.ui.message(QStringLiteral("no existing images of ID ") + item.id +
                          QStringLiteral(", prior pending-pending match?"),
                      MsgButtons::Ok);
        c_.view.set_visible(QStringLiteral("cmdStart"), true);
        c_.view.set_visible(QStringLiteral("cmdSetupChoice"), false);
        c_.view.set_visible(QStringLiteral("cmdMoreLibPics"), false);
        return;
    }
    c_.view.set_visible(QStringLiteral("cmdStart"), false);
    c_.view.set_visible(QStringLiteral("cmdSetupChoice"), true);
    c_.view.set_visible(QStringLiteral("cmdMoreLibPics"), true);
    c_.view.set_scroll_max(QStringLiteral("vscPendList"), r_.pending_images.count());
    c_.view.set_picture(kPend, {});

    if (combine()) {
        c_.view.set_caption(QStringLiteral("lblWhichExtract"),
                            QStringLiteral("Comparing standardised scores from all aspects/algorithms"));
    } else {
        c_.view.set_caption(QStringLiteral("lblWhichExtract"), QStringLiteral("Comparing aspect ") + item.aspect +
                                                                   QStringLiteral(" with algorithm ") + item.extension);
        // The last row whose cell matches is chosen, or row 1 when none matches.
        int row = 1;
        for (int i = 1; i <= r_.pending_images.count(); ++i)
            if (r_.pending_images.row(i).cell == item.cell) row = i;
        select_pending_row(row);
    }

    // Candidates come by animal ID with "combine", or else by the extract name cell + "." +
    // extension.
    r_.candidates = combine() ? c_.queries.best_ids_for_id(item.id)
                              : c_.queries.best_ids_for_pname(item.cell + u'.' + item.extension);
    // The stage is set before the empty case below, so that setup_choice goes on to a decision or
    // to the next letter.
    r_.stage = ReviewStage::Reviewing;
    if (r_.candidates.empty()) {
        r_.candidate_id.clear();
        c_.view.set_picture(lib_picture_name(0), {});
        c_.view.set_caption(QStringLiteral("lblLibImage"), {});  // not the previous item's candidate
        if (combine()) select_pending_row(1);                     // the animal that has no candidates
        c_.view.set_scroll_max(QStringLiteral("vscAnimList"), 1);
        c_.view.set_caption(QStringLiteral("lblProgress"), QStringLiteral("no potential matches to this extract"));
        // With nothing to compare, the item goes straight to setup_choice; match_requested is
        // false here.
        cmdSetupChoice_click();
        return;
    }
    c_.view.set_scroll_max(QStringLiteral("vscAnimList"), int(r_.candidates.size()));
    select_candidate_rank(1);
}

void ReviewController::select_pending_row(int row) {
    // The change handler is called directly in both cases, so the row is shown even when the
    // scroll value already equals it.
    if (c_.view.scroll_value(QStringLiteral("vscPendList")) != row)
        c_.view.set_scroll_value(QStringLiteral("vscPendList"), row);
    pictures_.vscPendList_change();
}

void ReviewController::select_candidate_rank(int rank) {
    if (c_.view.scroll_value(QStringLiteral("vscAnimList")) != rank)
        c_.view.set_scroll_value(QStringLiteral("vscAnimList"), rank);
    vscAnimList_change();
}

// ---------------------------------------------------------------- the candidate on show

void ReviewController::vscAnimList_change() {
    guarded("vscAnimList", [this] { show_candidate(); });
}

void ReviewController::show_candidate() {
    const int rank = c_.view.scroll_value(QStringLiteral("vscAnimList"));
    // Each candidate's library pictures start again from the first one.
    r_.first_lib_pic = 1;
    for (int k = 1; k <= 8; ++k) c_.view.set_picture(lib_picture_name(k), {});
    c_.view.set_visible(QStringLiteral("cmdMoveOn"), false);
    c_.view.set_visible(QStringLiteral("cmdMoveBack"), false);

    if (!r_.candidates.empty()) {
        if (!r_.has_item()) throw ReviewError(QStringLiteral("no item is under review"));
        if (rank < 1 || rank > int(r_.candidates.size()))
            throw ReviewError(QStringLiteral("there is no candidate at rank %1").arg(rank));
        // rank was checked above to lie between 1 and the number of candidates.
        const IdScore candidate = r_.candidates[size_t(rank - 1)];
        const VcheckRow& item = r_.item();
        r_.candidate_id = candidate.id;
        // Taken for every candidate, also one without pictures, so that a match
        // confirmed on it never logs the score of the candidate shown before.
        r_.candidate_score = review_candidate_score(candidate.maxOfscore);

        if (combine()) {
            const std::vector<TempPair> pairs =
                c_.queries.best_pair(item.id, candidate.id, Single(candidate.maxOfscore));
            if (pairs.empty())
                throw ReviewError(QStringLiteral("no compared pair of animals %1 and %2 has the score %3")
                                      .arg(item.id, candidate.id, QString::number(candidate.maxOfscore)));
            r_.best_pair = pairs.front();
        }

        r_.library_images = load_photo_table(c_.queries.encounter_photos(candidate.id),
                                             c_.state.folders.newpics_folder, candidate.id);
        // The distinct pictures belong to the table just filled.
        r_.lib_pic_count = 0;
        // Clearing the key and the count makes the pass below count only this candidate's
        // pictures.
        r_.previous_key.clear();
        const int count = r_.library_images.count();
        if (count == 0) {
            c_.view.set_picture(lib_picture_name(0), {});
            c_.view.set_caption(QStringLiteral("lblLibImage"), QString());
            c_.view.set_caption(QStringLiteral("lblProgress"),
                                QStringLiteral("rank %1, %2 no current images").arg(rank).arg(candidate.id));
            c_.view.set_progress(0);
        } else {
            // The last row that fits is chosen, or row 1 when none fits: by best_pair's file with
            // "combine", otherwise by the item's aspect and side.
            int chosen = 1;
            for (int i = 1; i <= count; ++i) {
                const ReviewPicture& p = r_.library_images.row(i);
                const bool fits = combine() ? p.cell == r_.best_pair.fname
                                            : (p.aspect == item.aspect && p.side == item.side);
                if (fits) chosen = i;
            }
            pictures_.show_lib_image(chosen, 0, false);
            for (int k = 1; k <= 8; ++k) c_.view.set_visible(lib_picture_name(k), false);
            // The thumbnail pass runs only with two or more photos, and lib_pic_count left by
            // these calls sets the caption below.
            if (count > 1)
                for (int i = 1; i <= count; ++i) pictures_.show_lib_image(i, 0, true);
            c_.view.set_caption(QStringLiteral("cmdMoreLibPics"),
                                r_.lib_pic_count < 2 ? QStringLiteral("no more pics") : QStringLiteral("more pics?"));

            c_.view.set_progress(double(r_.candidate_score));
            // Red marks a candidate that is the pending animal itself; this comparison is
            // case-sensitive.
            if (candidate.id != r_.pending_animal_id) {
                c_.view.set_text_colour(QStringLiteral("lblProgress"), kBlue);
                c_.view.set_caption(QStringLiteral("lblProgress"),
                                    QStringLiteral("rank %1, best score with animal %2 is %3")
                                        .arg(rank)
                                        .arg(candidate.id, review_score_text(r_.candidate_score)));
            } else {
                c_.view.set_text_colour(QStringLiteral("lblProgress"), kRed);
                c_.view.set_caption(QStringLiteral("lblProgress"),
                                    QStringLiteral("already matched, check next library animal"));
            }
        }
    }

    if (combine()) {
        // The last two characters are dropped, so a pname "K7.F" gives the cell "K7".
        const QString cell = r_.best_pair.pname.left(r_.best_pair.pname.size() - 2);
        // Every matching row is selected in turn, so the last one stays on show.
        for (int i = 1; i <= r_.pending_images.count(); ++i)
            if (r_.pending_images.row(i).cell == cell) select_pending_row(i);
    }
}

// ---------------------------------------------------------------- decisions

void ReviewController::cmdMatch_click() {
    // Only a candidate of the item under review can be matched: not once the item is
    // decided, nor after its photos were found missing.
    if (r_.stage == ReviewStage::Confirming) return;  // the confirmation is on show
    // Any stage other than Reviewing or Confirming, such as NoItem, Deciding or Waiting, only
    // beeps.
    if (r_.stage != ReviewStage::Reviewing) {
        c_.ui.beep(0);
        return;
    }
    // Matching needs a library animal on show (an item without candidates has none).
    if (r_.candidates.empty() || r_.candidate_id.isEmpty()) {
        c_.ui.message(QStringLiteral("There is no library animal on show to match."), MsgButtons::Ok);
        return;
    }
    // IDs are compared without regard to case.
    const auto same_id = [this](const QString& id) { return id.compare(r_.candidate_id, Qt::CaseInsensitive) == 0; };
    // Refused for the pending animal itself and for any animal already matched while this item was
    // under review.
    if (same_id(r_.pending_animal_id) || std::any_of(r_.matched_ids.begin(), r_.matched_ids.end(), same_id)) {
        c_.ui.message(QStringLiteral("Animal %1 is already matched to this animal.").arg(r_.candidate_id),
                      MsgButtons::Ok);
        return;
    }
    r_.stage = ReviewStage::Confirming;
    r_.match_requested = true;
    // ask_decision shows match_word in its caption; decide and cmdSkip set it back to "unmatched".
    c_.state.match_word = QStringLiteral("matched");
    cmdSetupChoice_click();
}

void ReviewController::cmdSetupChoice_click() {
    guarded("cmdSetupChoice", [this] { setup_choice(); });
}

void ReviewController::setup_choice() {
    // Once the item is deciding or waiting, this step does nothing, which stops a second decision.
    if (r_.stage == ReviewStage::Deciding || r_.stage == ReviewStage::Waiting) return;  // the item is past this step
    // A requested match only shows the confirm and "don't match" buttons; nothing is written until
    // Continue is pressed.
    if (r_.match_requested) {
        c_.view.set_caption(QStringLiteral("cmdContinue"), QStringLiteral("confirm match of this animal to this animal ->"));
        c_.view.set_caption(QStringLiteral("cmdSkip"), QStringLiteral("don't match"));
        c_.view.set_visible(QStringLiteral("cmdContinue"), true);
        c_.view.set_visible(QStringLiteral("cmdSkip"), true);
        c_.view.set_visible(QStringLiteral("cmdStart"), false);
        return;
    }
    if (!r_.has_item()) throw ReviewError(QStringLiteral("no item is under review"));
    const VcheckRow item = r_.item();
    if (combine()) {
        // With "combine", the temporary rows for the whole animal are deleted, and then the marked
        // ones.
        c_.queries.delete_temp_for_id(item.id);
        c_.queries.delete_marked_temp();
        ask_decision();
        return;
    }
    const size_t next = r_.current_row + 1;
    // The check reads the next row of the list as it is now, before vcheck reloads it.
    r_.same_cell_next = next < r_.work_list.size() && r_.work_list[next].cell == item.cell;
    c_.queries.delete_temp_pname(item.cell + u'.' + item.extension);
    if (r_.same_cell_next) {
        // vcheck then moves to the next letter of the same cell instead of asking for a decision.
        vcheck();
        return;
    }
    ask_decision();
}

void ReviewController::ask_decision() {
    r_.stage = ReviewStage::Deciding;
    c_.view.set_caption(QStringLiteral("lblWhichExtract"), QString());
    c_.view.set_caption(QStringLiteral("cmdContinue"),
                        QStringLiteral("add this ") + c_.state.match_word + QStringLiteral(" photo to library"));
    c_.view.set_caption(QStringLiteral("cmdSkip"), QStringLiteral("don't add"));
    c_.view.set_visible(QStringLiteral("cmdContinue"), true);
    c_.view.set_visible(QStringLiteral("cmdSkip"), true);
    c_.view.set_visible(QStringLiteral("cmdSetupChoice"), false);
    c_.view.set_visible(QStringLiteral("cmdMoreLibPics"), false);
    for (int k = 1; k <= 8; ++k) c_.view.set_visible(lib_picture_name(k), false);
}

void ReviewController::decide(const QString& automatch) {
    if (!r_.has_item()) throw ReviewError(QStringLiteral("no item is under review"));
    const VcheckRow& item = r_.item();
    // The AutoMatch is written by animal ID with "combine", or else by cell.
    c_.queries.vcheck_update(combine() ? item.id : item.cell, automatch);
    // Waiting blocks Continue, Skip and setup_choice until the next vcheck.
    r_.stage = ReviewStage::Waiting;
    c_.state.match_word = QStringLiteral("unmatched");
    c_.view.set_visible(QStringLiteral("cmdStart"), true);
    c_.view.set_visible(QStringLiteral("cmdSetupChoice"), false);
    c_.view.set_visible(QStringLiteral("cmdMoreLibPics"), false);
    c_.view.set_enabled(QStringLiteral("vscAnimList"), false);
}

void ReviewController::cmdContinue_click() {
    guarded("cmdContinue", [this] {
        // The buttons act only while a confirmation or a decision is on show.
        if (r_.stage != ReviewStage::Confirming && r_.stage != ReviewStage::Deciding) return;
        c_.view.set_visible(QStringLiteral("cmdContinue"), false);
        c_.view.set_visible(QStringLiteral("cmdSkip"), false);
        if (r_.match_requested) {
            // The nested guard names the procedure "ConfirmMatch" in the error message.
            guarded("ConfirmMatch", [this] { confirm_match(); });
            return;
        }
        // Continue writes "L"; Skip writes "R".
        decide(QStringLiteral("L"));
    });
}

void ReviewController::cmdSkip_click() {
    // Guarded like the other decisions, so that a database fault here cannot lose
    // the recorded merges either.
    guarded("cmdSkip", [this] {
        if (r_.stage != ReviewStage::Confirming && r_.stage != ReviewStage::Deciding) return;
        c_.view.set_visible(QStringLiteral("cmdContinue"), false);
        c_.view.set_visible(QStringLiteral("cmdSkip"), false);
        if (r_.match_requested) {
            // Declining a match writes nothing and goes back to reviewing the same candidate.
            r_.match_requested = false;
            r_.stage = ReviewStage::Reviewing;
            c_.state.match_word = QStringLiteral("unmatched");
            return;
        }
        decide(QStringLiteral("R"));
    });
}

void ReviewController::confirm_match() {
    if (r_.candidate_id.isEmpty()) throw ReviewError(QStringLiteral("no library animal is on show to match"));
    // Checked before anything is written, so a match that cannot be recorded is not
    // logged either; the operator confirms it again in the next run.
    if (c_.state.merge_count >= SharedState::kMaxMerges)
        throw ReviewError(QStringLiteral("at most %1 matches can be confirmed in one run of the program; this match "
                                         "was not recorded - confirm it again after the program has restarted")
                              .arg(SharedState::kMaxMerges));
    // The logged rank is the candidate's place in the list as it is on show.
    const int rank = c_.view.scroll_value(QStringLiteral("vscAnimList"));
    ScorelogEntry log;
    log.pendingID = r_.pending_animal_id;
    log.libraryID = r_.candidate_id;
    log.score = double(r_.candidate_score);
    log.rank = rank;
    log.standardised = c_.view.is_checked(QStringLiteral("chkStan"));
    log.combined = combine();
    log.date_time = c_.now();
    // The choice uses both animals' earliest photo dates and the red-label flag.
    const MergeChoice choice = choose_surviving_id(r_.pending_animal_id, r_.pending_images.first_date, r_.candidate_id,
                                                   r_.library_images.first_date, r_.pending_label_red);
    // The merge is kept in the database with its log row, so that it outlives any
    // way the program may end.
    record_confirmed_match(c_.db, c_.queries, log, choice.merge);

    r_.match_requested = false;
    r_.stage = ReviewStage::Reviewing;
    r_.matched_ids.push_back(r_.candidate_id);
    // The index is below kMaxMerges because of the check above.
    c_.state.id_merges[size_t(c_.state.merge_count)] = choice.merge;
    ++c_.state.merge_count;
    // Later candidates are then compared and merged under the surviving ID, with its earliest
    // date.
    if (choice.pending_takes_candidate_id) {
        r_.pending_animal_id = r_.candidate_id;
        r_.pending_images.first_date = r_.library_images.first_date;
    }
    // The view moves to the next candidate, unless this was the last rank.
    if (rank < c_.view.scroll_max(QStringLiteral("vscAnimList"))) select_candidate_rank(rank + 1);
}

}  // namespace tavrin
