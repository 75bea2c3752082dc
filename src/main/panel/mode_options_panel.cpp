/*
 * Handlers of the mode options panel act on named controls through MainControls and read the
 * aspect list from SharedState. option_clicked shows and hides settings for each mode.
 * chkComb_click turns chkStan on and calls chkStan_click itself. chkMultiCore_click reopens the
 * database and aspects, then fills cmbAspect, and a click on cmbAspect fills cmbSide.
 * txtNumPend_change bounds the batch size, which leading_number reads.
 */
#include "mode_options_panel.h"
#include <algorithm>

namespace tavrin {

std::optional<int> leading_number(const QString& text) {
    // Empty text or a leading non-digit gives nothing, so txtNumPend_change leaves a box holding
    // "-5" or "x" as it is.
    if (text.isEmpty() || text.front() < QLatin1Char('0') || text.front() > QLatin1Char('9')) return std::nullopt;
    long long n = 0;
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) break;
        // Clamping to 1,000,000 at every digit keeps n from overflowing on long runs of digits.
        // For example, "99999999999" reads as 1,000,000, which is still above kMaxBatchSize and so
        // gets cut down.
        n = std::min<long long>(n * 10 + (ch.unicode() - '0'), 1'000'000);
    }
    return int(n);
}

void ModeOptionsPanel::option_clicked(RunMode mode) {
    switch (mode) {
    case RunMode::RealTimeIdent:
        c_.show_controls({"chkCrop", "chkComb", "chkStan"});
        c_.hide_controls({"txtNumPend"});
        break;
    case RunMode::BatchExtract:
        c_.hide_controls({"txtNumPend", "chkStan", "chkComb", "chkCrop"});
        break;
    case RunMode::BatchCompare:
        c_.show_controls({"txtNumPend", "chkMultiCore", "chkStan"});
        c_.hide_controls({"chkComb", "chkCrop"});
        break;
    case RunMode::VisualConfirm:
        c_.show_controls({"chkCrop", "chkComb"});
        c_.hide_controls({"chkStan", "txtNumPend"});
        break;
    // Test only shows controls, so whatever the previous mode hid stays hidden.
    case RunMode::Test:
        c_.show_controls({"chkPreviousTest", "chkStan", "chkComb"});
        break;
    }
}

void ModeOptionsPanel::chkComb_click() {
    if (c_.is_checked("chkComb")) {
        c_.set_visible("chkStan", true);
        if (!c_.is_checked("chkStan")) {
            c_.set_checked("chkStan", true);
            chkStan_click();
        }
        c_.set_caption("cmdSetupChoice", "stop checks");
    } else {
        c_.set_caption("cmdSetupChoice", "next extract");
    }
}

void ModeOptionsPanel::chkStan_click() {
    if (c_.is_checked("chkStan")) c_.show_controls({"txtPm", "lblPm"});
}

void ModeOptionsPanel::chkMultiCore_click() {
    if (open_database_and_aspects_) open_database_and_aspects_();
    if (!c_.is_checked("chkMultiCore")) return;
    c_.set_visible("chkStan", false);
    c_.set_visible("cmbAspect", true);
    c_.clear_items("cmbAspect");
    QStringList names;
    // At most kMaxAspects entries are read, even when aspect_count is larger.
    for (int i = 0; i < std::min(state_.aspect_count, SharedState::kMaxAspects); ++i) {
        names.push_back(state_.aspect_list[size_t(i)].aspect);
    }
    // The list is a sorted one: its items stay in alphabetical order.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& n : names) c_.add_item("cmbAspect", n);
    // No aspect is chosen until the operator picks one, and no side before that.
    c_.select_item("cmbAspect", -1);
    c_.clear_items("cmbSide");
    c_.set_visible("cmbSide", false);
}

void ModeOptionsPanel::cmbAspect_click() {
    c_.set_visible("cmbSide", true);
    const QString chosen = c_.selected_item("cmbAspect");
    bool lateral = false;
    // The match is by exact name. An aspect that is not found counts as not lateral and gets the
    // single side "M".
    for (int i = 0; i < std::min(state_.aspect_count, SharedState::kMaxAspects); ++i) {
        if (state_.aspect_list[size_t(i)].aspect == chosen) {
            lateral = state_.aspect_list[size_t(i)].cell_type == "lateral";
            break;
        }
    }
    c_.clear_items("cmbSide");
    if (lateral) {
        c_.add_item("cmbSide", "L");
        c_.add_item("cmbSide", "R");
    } else {
        c_.add_item("cmbSide", "M");
    }
    // The first side is chosen at once, so cmbSide always holds a selection after an aspect is
    // picked.
    c_.select_item("cmbSide", 0);
}

void ModeOptionsPanel::txtNumPend_change() {
    const std::optional<int> n = leading_number(c_.caption("txtNumPend"));
    if (!n) return;
    // For example, "350" is rewritten as "200"; smaller numbers are left as typed.
    if (*n > kMaxBatchSize) {
        c_.set_caption("txtNumPend", QString::number(kMaxBatchSize));
        return;
    }
    // A batch size of zero hides the multi-core option, and nothing in this handler shows it
    // again.
    if (*n == 0) c_.set_visible("chkMultiCore", false);
}

}  // namespace tavrin
