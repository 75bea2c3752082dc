// Midline and edge marks, pins, the label list and their drops.
#include "workbench_session.h"

#include <algorithm>
#include <cmath>
#include "colours.h"
#include "prompts.h"
#include "raster.h"
#include "rounding.h"
#include "session_names.h"

namespace tavrin::workbench {

void WorkbenchSession::put_marker(const QString& name, QPointF p, QRgb fill) {
    // Sets a marker's position and colour only; callers decide whether it is shown.
    ControlView& v = c(name);
    v.point = p;
    v.fill = fill;
}

void WorkbenchSession::place_pins() {
    const int n = model_.special_count();
    // When the pins cannot be placed from the midline, they keep their earlier places.
    if (!place_pins_from_midline(kp_, state_.settings.tailbase, n, geo_)) return;
    for (int m = 0; m < n; ++m) {
        pin_points_[m] = QPointF(kp_.special[m].x, kp_.special[m].y);
        c(names::pin(m)).point = pin_points_[m];
    }
}

void WorkbenchSession::picture_mouse_up(Button, double x, double y) {
    if (!loaded_ || photo_.empty()) return;
    const bool top = checked("OptionTop"), bot = checked("OptionBot");
    // A checked edge option outside sampling adds an edge marker; otherwise a click adds a midline
    // point during the midline phase, or updates the shade means while sampling.
    if ((top || bot) && !sampling_mode_) {
        EdgeMarkers& e = top ? top_ : bottom_;
        // A full edge adds nothing; existing markers can still be dragged.
        if (e.count >= EdgeMarkers::kMax) {
            ui_.message(QStringLiteral("All %1 markers of this edge are in use; move one instead of adding another.")
                            .arg(EdgeMarkers::kMax),
                        MsgButtons::Ok, MsgIcon::Information);
            return;
        }
        c("CmdInitFit").caption = QStringLiteral("Initial Fit");
        set_prompt(prompt::edge_added);
        // The name uses the count before it is raised, so marker i is control i, and the marker is
        // stored before the count grows.
        const QString name = top ? names::top(e.count) : names::bottom(e.count);
        e.marker[e.count] = QPointF(x, y);
        put_marker(name, QPointF(x, y), top ? colour::blue : colour::red);
        show(name);
        ++e.count;
    } else if (midline_phase_) {
        const int n = kp_.midline.count;
        if (n >= kMidlineMarkers) {
            ui_.message(QStringLiteral("All %1 midline markers are in use; move one instead of adding another.")
                            .arg(kMidlineMarkers),
                        MsgButtons::Ok, MsgIcon::Information);
            return;
        }
        // The midline is stored rounded halves to even, and each new point after the first is
        // joined to the one before it.
        kp_.midline.x[n] = to_long(x);
        kp_.midline.y[n] = to_long(y);
        put_marker(names::midline(n), QPointF(x, y), colour::magenta);
        show(names::midline(n));
        if (n > 0) photo_.line(kp_.midline.x[n - 1], kp_.midline.y[n - 1], to_long(x), to_long(y), colour::magenta);
        kp_.midline.count = n + 1;
    } else if (sampling_mode_) {
        update_shade_means_and_swatches();
    }
}

void WorkbenchSession::draw_midline() {
    // Redraws every midline segment; a drop calls it after refresh, which would otherwise leave
    // the line off the photo.
    for (int i = 1; i < kp_.midline.count; ++i)
        photo_.line(kp_.midline.x[i - 1], kp_.midline.y[i - 1], kp_.midline.x[i], kp_.midline.y[i], colour::magenta);
}

void WorkbenchSession::drop_on_picture(const QString& control, double x, double y) {
    if (!loaded_) return;
    c(control).point = QPointF(x, y);
    // Once the midline phase is over, moving a midline point also moves the pins and the two nose
    // anchors of each edge.
    if (const int i = names::array_index(control, "MidLine"); i >= 0 && i < kp_.midline.count) {
        kp_.midline.x[i] = to_long(x);
        kp_.midline.y[i] = to_long(y);
        if (!midline_phase_) {
            place_pins();
            place_nose_edge_anchors(kp_, geo_.length, top_, bottom_);
            for (int k = 0; k < 2; ++k) c(names::top(k)).point = top_.marker[k], c(names::bottom(k)).point = bottom_.marker[k];
        }
        refresh();
        draw_midline();
    } else if (control == QLatin1String("SPlabels")) {
        // Moving the label list carries every unplaced pin with it, one row every 24 units. For
        // example, pin 2 sits 56 + kMarkerSize/4 below the list's point.
        label_list_at_ = QPointF(x, y);
        for (int i = 0; i < model_.special_count(); ++i)
            if (kp_.placed[i] == 0)
                c(names::pin(i)).point = label_list_at_ + QPointF(-8 + kMarkerSize / 4.0, 24 * i + 8 + kMarkerSize / 4.0);
    } else if (const int p = names::array_index(control, "UserControl11"); p >= 0 && p < KnownPoints::kSpecialSlots) {
        // A dropped pin marks its special slot as placed; pin_points_ is indexed at most kPins -
        // 1.
        kp_.special[p] = {to_long(x), to_long(y)};
        kp_.placed[p] = 1;
        pin_points_[std::min(p, kPins - 1)] = QPointF(x, y);
    } else if (const int t = names::array_index(control, "TopEdge"); t >= 0 && t < EdgeMarkers::kMax) {
        top_.marker[t] = QPointF(x, y);
    } else if (const int b = names::array_index(control, "BottomEdge"); b >= 0 && b < EdgeMarkers::kMax) {
        bottom_.marker[b] = QPointF(x, y);
    }
}

void WorkbenchSession::drop_on_labels(const QString& control) {
    // Only pins are parked beside their rows; markers and the list itself stay put.
    const int p = names::array_index(control, "UserControl11");
    // Only pins are parked; any other control dropped on the list is ignored.
    if (p < 0 || p >= kPins) return;
    const QString title = c(control).caption;
    for (int i = 0; i < model_.special_count(); ++i) {
        // The pin is matched to its row by its caption. The row's special point is cleared and
        // marked unplaced, so fitting no longer uses it.
        if (QString::fromLatin1(model_.special_point_names[i].c_str()) != title) continue;
        c(control).point = label_list_at_ + QPointF(-8 + kMarkerSize / 4.0, 24 * i + 7 + kMarkerSize / 4.0);
        kp_.placed[i] = 0;
        kp_.special[i] = {0, 0};
    }
}

void WorkbenchSession::pin_mouse_down(int index) {
    const QString title = control(names::pin(index)).caption;
    for (int i = 0; i < model_.special_count(); ++i) {
        // Every row is reset to white, and only the row named by the pressed pin turns yellow and
        // is shown.
        c(names::label_row(i)).fill = colour::white;
        if (title == QString::fromLatin1(model_.special_point_names[i].c_str())) {
            c(names::label_row(i)).fill = qRgb(255, 255, 0);
            show(names::label_row(i));
        }
    }
}

void WorkbenchSession::pin_mouse_up() {
    // Releasing a pin hides all kPins rows and clears their highlight.
    for (int i = 0; i < kPins; ++i) {
        c(names::label_row(i)).fill = colour::white;
        show(names::label_row(i), false);
    }
}

}  // namespace tavrin::workbench
