/*
 * Shows the review screen's pictures, taken from the newpic folder. draw_row checks a row's photo
 * name and file, reads the photo, applies its cell's drawing crop when the crop fits, sets the
 * flip from facing and side, and renders into the named box. show_pending_image and show_lib_image
 * draw a row and its caption. With count_only, show_lib_image instead packs the distinct library
 * pictures into rows 1 to lib_pic_count. first_lib_pic and lib_pic_count in ReviewState drive the
 * paging of up to eight thumbnails, while the mouse and caption handlers change facing, side and
 * caption colours.
 */
#include "review/review_pictures.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include "review/drawing_crop.h"
#include "review/picture_geometry.h"
#include "workbench/core/photo_file.h"

namespace tavrin {

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Builds the caption text in the order cell, animal ID, date and comments, with a space before the
// comments even when they are empty.
QString showing_caption(const ReviewPicture& row, const QString& id) {
    return QStringLiteral(" showing: ") + row.cell + QStringLiteral(" of animal ") + id + QStringLiteral(" on ") +
           row.date + u' ' + row.comments;
}

}  // namespace

ReviewPictures::ReviewPictures(ReviewState& review, const Folders& folders, ReviewView& view, UiPort& ui)
    : r_(review), folders_(folders), view_(view), ui_(ui) {}

// Any row that passes the checks overwrites r_.pending_flip, so after a library picture is drawn
// the field holds that picture's flip. A read warning is shown to the operator, but drawing still
// goes on.
bool ReviewPictures::draw_row(const ReviewPicture& row, const QString& box, const QString& missing_suffix) {
    const QString photo_path = folders_.newpics_folder + row.photo + QStringLiteral(".jpg");
    // Because of the || the file is looked up only for a plain name, so a name that is not plain
    // gets the same "missing" message.
    if (!is_plain_file_name(row.photo) || !QFileInfo::exists(photo_path)) {
        ui_.message(row.photo + missing_suffix, MsgButtons::Ok);
        return false;
    }
    const PhotoRead read = read_photo(photo_path);
    if (read.image.isNull()) {
        ui_.message(row.photo + QStringLiteral(" cannot be read as a picture. ") + read.error, MsgButtons::Ok);
        return false;
    }
    if (!read.warning.isEmpty()) ui_.message(read.warning, MsgButtons::Ok);
    const QImage& photo = read.image;

    // A crop that does not fit this photo is refused: the whole photo is shown.
    const std::optional<QString> drawing = review_drawing_path(folders_.data_folder, row.cell);
    QString mismatch;
    const std::optional<CropSource> crop = drawing ? read_drawing_crop(*drawing, photo.size(), mismatch) : std::nullopt;
    if (!mismatch.isEmpty()) ui_.message(mismatch, MsgButtons::Ok);
    r_.pending_flip = review_flip(row.facing, row.side);
    // The box's inner size is read just before rendering, so the rendered picture follows any
    // earlier set_place or set_border on that box.
    const QSize size = view_.picture_size(box);
    view_.set_picture(box, render_review_picture(photo, review_source_rect(crop, photo.size(), size, r_.pending_flip),
                                                 size));
    return true;
}

void ReviewPictures::show_pending_image(int row) {
    // Rows are numbered from 1. A row out of range returns at once and leaves the box as it was.
    if (row < 1 || row > r_.pending_images.count()) return;
    // The box is cleared before drawing, so a missing or unreadable photo leaves it empty instead
    // of showing the previous picture.
    view_.set_picture(QStringLiteral("picPendImage"), {});
    const ReviewPicture& p = r_.pending_images.row(row);
    // Set before the draw, so even a missing photo makes this cell the target of a later
    // Shift-click crop removal.
    r_.shown_pending_cell = p.cell;
    if (!draw_row(p, QStringLiteral("picPendImage"), QStringLiteral(" not in newpic"))) return;
    view_.set_caption(QStringLiteral("lblPendImage"), showing_caption(p, r_.pending_animal_id));
    view_.set_visible(QStringLiteral("lblPendImage"), true);
}

void ReviewPictures::show_lib_image(int row, int picture, bool count_only) {
    if (row < 1 || row > r_.library_images.count()) return;
    // The counting pass compares each key only with the one before it, so only repeats in adjacent
    // rows are dropped. Trace with lib_pic_count at 0 and keys A, A, B in rows 1 to 3: row 1 goes
    // to row 1, row 2 is skipped, and row 3 is copied into row 2, leaving the count at 2.
    if (count_only) {
        // Nothing is drawn: the large picture already on show stays.
        const ReviewPicture p = r_.library_images.row(row);
        const std::optional<QString> drawing = review_drawing_path(folders_.data_folder, p.cell);
        // Without the photo size no fit check is made; here the crop serves only to build the key.
        const std::optional<CropSource> crop = drawing ? read_drawing_crop(*drawing) : std::nullopt;
        const QString key = library_picture_key(p.photo, p.facing, p.side, crop);
        if (key != r_.previous_key) {
            ++r_.lib_pic_count;
            r_.library_images.row(r_.lib_pic_count) = p;
        }
        r_.previous_key = key;
        return;
    }
    const QString box = lib_picture_name(picture);
    view_.set_picture(box, {});
    const ReviewPicture& p = r_.library_images.row(row);
    if (!draw_row(p, box, QStringLiteral(" missing from newpic folder"))) return;
    view_.set_caption(QStringLiteral("lblLibImage"), showing_caption(p, r_.candidate_id));
    view_.set_visible(QStringLiteral("lblLibImage"), true);
}

// Example: first 3 and last 20 become last 10, with n 8, so thumbnails 1 to 8 show rows 3 to 10.
// When first is greater than last nothing is drawn, right_edge stays -1 and the move buttons stay
// where they were.
void ReviewPictures::layout_library_images(int first, int last) {
    last = std::min(last, first + 7);  // eight thumbnail boxes
    const int n = last - first + 1;
    int right_edge = -1;
    for (int r = first; r <= last; ++r) {
        const int k = r - first + 1;
        const QRect place = thumbnail_place(n, k);
        const QString box = lib_picture_name(k);
        view_.set_place(box, place);
        view_.set_border(box, false);
        view_.set_visible(box, true);
        // Each thumbnail also rewrites lblLibImage, so the caption left at the end belongs to the
        // last row placed.
        show_lib_image(r, k, false);
        right_edge = place.x() + place.width();
    }
    if (right_edge >= 0) {
        view_.set_left(QStringLiteral("cmdMoveOn"), right_edge);
        view_.set_left(QStringLiteral("cmdMoveBack"), right_edge);
    }
}

void ReviewPictures::cmdMoreLibPics_click() {
    // The move buttons are only ever shown here, never hidden.
    if (r_.lib_pic_count > 8) {
        view_.set_visible(QStringLiteral("cmdMoveOn"), true);
        view_.set_visible(QStringLiteral("cmdMoveBack"), true);
    }
    r_.first_lib_pic = 1;
    // With lib_pic_count 0 this lays out rows 1 to 0, which places nothing.
    layout_library_images(1, std::min(8, r_.lib_pic_count));
}

void ReviewPictures::cmdMoveBack_click() {
    // Moves back by a single row, not by a page.
    r_.first_lib_pic = std::max(r_.first_lib_pic - 1, 1);
    layout_library_images(r_.first_lib_pic, std::min(r_.first_lib_pic + 7, r_.lib_pic_count));
}

// Example: with 12 pictures and first_lib_pic 5, min(6, 5) holds it at 5, so the last page shows
// rows 5 to 12.
void ReviewPictures::cmdMoveOn_click() {
    // Held at row 1 as well, so that fewer than eight pictures never page before it.
    r_.first_lib_pic = std::max(1, std::min(r_.first_lib_pic + 1, r_.lib_pic_count - 7));
    layout_library_images(r_.first_lib_pic, std::min(r_.first_lib_pic + 7, r_.lib_pic_count));
}

void ReviewPictures::picLibImage_mouse_down(int index, bool right_button) {
    // Box index 0, the large picture, maps to row first_lib_pic - 1; for example, first_lib_pic 3
    // and index 2 give row 4. A right click forces facing R and side M on that row for good.
    const int r = r_.first_lib_pic + index - 1;
    if (r < 1 || r > r_.library_images.count()) return;
    for (int k = 1; k <= 8; ++k) view_.set_border(lib_picture_name(k), false);
    if (right_button) {
        r_.library_images.row(r).facing = QStringLiteral("R");
        r_.library_images.row(r).side = QStringLiteral("M");
    }
    view_.set_border(lib_picture_name(index), true);
    show_lib_image(r, 0, false);
}

void ReviewPictures::picPendImage_mouse_down(bool right_button, bool shift_only) {
    // The crop file is removed before the redraw below, so the photo then appears whole.
    if (shift_only) {
        // Removes the cell's crop for good; without a drawing file there is nothing to remove.
        if (const std::optional<QString> path = exact_drawing_path(folders_.data_folder, r_.shown_pending_cell))
            QFile::remove(*path);
    }
    const int row = view_.scroll_value(QStringLiteral("vscPendList"));
    if (row < 1 || row > r_.pending_images.count()) return;
    ReviewPicture& p = r_.pending_images.row(row);
    // Puts back the facing and side saved when the operator scrolled to this row, so a left click
    // undoes an earlier right click.
    p.facing = r_.saved_facing;
    p.side = r_.saved_side;
    if (right_button) {
        p.facing = QStringLiteral("R");
        p.side = QStringLiteral("M");
    }
    show_pending_image(row);
}

void ReviewPictures::vscPendList_change() {
    const int row = view_.scroll_value(QStringLiteral("vscPendList"));
    if (row < 1 || row > r_.pending_images.count()) return;
    // Saves this row's facing and side for picPendImage_mouse_down to restore later.
    r_.saved_facing = r_.pending_images.row(row).facing;
    r_.saved_side = r_.pending_images.row(row).side;
    show_pending_image(row);
}

void ReviewPictures::lblPendImage_click() {
    // Only one caption is red at any time; the two flags mirror the colours.
    r_.pending_label_red = true;
    r_.library_label_red = false;
    view_.set_text_colour(QStringLiteral("lblPendImage"), kRed);
    view_.set_text_colour(QStringLiteral("lblLibImage"), kBlack);
}

void ReviewPictures::lblLibImage_click() {
    r_.library_label_red = true;
    r_.pending_label_red = false;
    view_.set_text_colour(QStringLiteral("lblLibImage"), kRed);
    view_.set_text_colour(QStringLiteral("lblPendImage"), kBlack);
}

// The event filter runs the click handler before this one, so after a double-click neither caption
// is red.
void ReviewPictures::lblPendImage_dblclick() {
    r_.pending_label_red = false;
    view_.set_text_colour(QStringLiteral("lblPendImage"), kBlack);
}

void ReviewPictures::lblLibImage_dblclick() {
    r_.library_label_red = false;
    view_.set_text_colour(QStringLiteral("lblLibImage"), kBlack);
}

}  // namespace tavrin
