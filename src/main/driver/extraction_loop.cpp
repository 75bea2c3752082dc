#include "extraction_loop.h"

#include "pattern/wavelet_bank.h"

namespace tavrin {

void call_handover(UiPort& ui, const ModeHandovers::Entry& entry, const QString& piece) {
    if (!entry) {
        ui.message(missing_handover_message(piece), MsgButtons::Ok, MsgIcon::Information);
        ui.end_program();
    }
    entry();
    // A hand-over that ended the program inside a nested event loop returns here;
    // nothing of this step may run after it.
    if (ui.ended()) throw ProgramEnded{};
}

void ExtractionLoop::call(const ModeHandovers::Entry& entry, const QString& piece) { call_handover(ui_, entry, piece); }

void ExtractionLoop::start(std::unique_ptr<ImageRecords> records) {
    run_.image_records = std::move(records);
    run_.extract_total = Integer(std::min(run_.image_records->count(), 32767));
    run_.extract_number = 0;
}

void ExtractionLoop::next_image_step(bool real_time) {
    c_.hide_controls({"picProcess", "picShapes", "lblPic2", "lblPic3", "hscLimitSpots", "hscAvgDepth", "lblNumberSpots",
                      "cmdToggleSpots", "cmdSeed", "lblNumberSeeds", "cmdSaveExtract", "lblProgress", "ProgressBar1"});
    if (real_time) {
        c_.hide_controls({"optInField", "optBatchExtract", "optBatchCompare", "optVcheck", "optTest", "chkPreviousTest"});
        c_.show_controls({"picExtract", "lblExtract"});
        c_.hide_controls({"picPendImage", "picLibImage(0)", "lblPendImage", "lblLibImage", "lblWhichExtract",
                          "vscAnimList", "vscPendList", "cmdSetupChoice", "cmdMoreLibPics", "cmdMatch", "cmdMoveOn",
                          "cmdMoveBack"});
    }
    c_.set_visible("cmdStart", false);

    ImageRecords* records = run_.image_records.get();
    if (!records) throw std::logic_error("next_image_step without an extraction list");
    if (run_.extract_number < 32767) ++run_.extract_number;
    if (run_.extract_number > 1) records->move_next();

    // The list is done: the program ends; the end hook applies pending merges first
    // (real-time identification records them; batch extraction has none).
    if (records->at_end()) ui_.end_program();

    const QString aspect = records->aspect();
    if (const QString error = read_aspect_row_ ? read_aspect_row_(aspect) : QString(); !error.isEmpty()) {
        // Without its aspect's settings the picture cannot be extracted: it keeps "E"
        // for a later run and the next press moves on.
        ui_.message(error + QStringLiteral("\n\nThe picture %1 is passed over and stays waiting for extraction.")
                                .arg(records->cell()),
                    MsgButtons::Ok, MsgIcon::Exclamation);
        c_.set_visible("cmdStart", true);
        return;
    }

    c_.set_font_size("lblWhichExtract", 12);
    c_.set_caption("lblWhichExtract", "   please wait...");
    c_.set_visible("lblWhichExtract", true);
    ui_.pump_events();

    const Settings& s = state_.settings;
    QString bank_fault;
    if (s.pattern != "none" && aspect != run_.previous_aspect) {
        try {
            if (s.pattern.contains("dots", Qt::CaseSensitive)) {
                call(handovers_.calc_dot_wavelet, "the dot filter bank (calc_dot_wavelet)");
            } else {
                call(handovers_.calc_stripe_wavelet, "the stripe filter bank (calc_stripe_wavelet)");
            }
        } catch (const FilterBankError& e) {
            bank_fault = QString::fromUtf8(e.what());
        }
    }
    c_.set_visible("lblWhichExtract", false);
    c_.set_font_size("lblWhichExtract", 10);
    // Nothing is waited for any more: the review screen of a saved picture whose
    // comparison did not run shows the label again, and must not show this.
    c_.set_caption("lblWhichExtract", QString());
    if (!bank_fault.isEmpty()) {
        // One aspect's bad filter-bank settings stop only its pictures: they keep "E"
        // and the next press goes on. The bank is left as it was, and so is the aspect
        // it was built for.
        ui_.message(QStringLiteral("The filter bank of aspect %1 cannot be built: %2\n\nThe picture %3 is passed "
                                   "over and stays waiting for extraction.")
                        .arg(aspect, bank_fault, records->cell()),
                    MsgButtons::Ok, MsgIcon::Exclamation);
        c_.set_visible("cmdStart", true);
        return;
    }
    run_.previous_aspect = aspect;

    state_.extract.scrapped = false;
    state_.extract.accepted = false;
    call(handovers_.extraction_window, "the extraction window");

    const QString cell = records->cell();
    if (state_.extract.accepted && cell.contains('#')) {
        records->store_automatch("G");
        c_.set_visible("cmdStart", true);
    } else if (state_.extract.accepted && cell.contains("_LC", Qt::CaseSensitive)) {
        // A leg-code cell has no pattern to analyse; it waits for batch compare.
        records->store_automatch("P");
        c_.set_visible("cmdStart", true);
    } else if (state_.extract.accepted) {
        state_.distance_map.fill(100.0f);
        if (state_.extract.has_mask && s.do_blankdist) call(handovers_.edge_distance_map, "the edge-distance map");
        // The operator finishes the extract on the main window; "Save extract" stores
        // "P" and shows Start again.
        call(handovers_.show_extract, "the pattern analysis (show_extract)");
    } else if (state_.extract.scrapped) {
        records->store_automatch("S");
        c_.set_visible("cmdStart", true);
    } else {
        // The window was closed without OK or Scrap: the picture stays waiting.
        ui_.end_program();
    }
}

}  // namespace tavrin
