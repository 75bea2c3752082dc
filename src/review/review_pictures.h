#pragma once
// The pictures of the review screen: the pending picture chosen with vscPendList, the
// large library picture and up to eight thumbnails paged with the move buttons, each
// cut out by its cell's crop and turned half round when a dorsal picture faces
// right; the counting of distinct library pictures; the clicks on pictures and
// captions.
#include <QString>
#include "review/review_state.h"
#include "review/review_view.h"
#include "shared/shared_state.h"
#include "shared/ui_port.h"

namespace tavrin {

class ReviewPictures {
public:
    ReviewPictures(ReviewState& review, const Folders& folders, ReviewView& view, UiPort& ui);

    // Draws a row of pending_images into picPendImage and captions lblPendImage.
    void show_pending_image(int row);
    // Draws a row of library_images into picLibImage(picture); with count_only it
    // takes part in the counting pass instead (keeps distinct pictures in rows 1 to
    // lib_pic_count).
    void show_lib_image(int row, int picture, bool count_only);
    void layout_library_images(int first, int last);

    void vscPendList_change();
    void picPendImage_mouse_down(bool right_button, bool shift_only);
    void picLibImage_mouse_down(int index, bool right_button);
    void cmdMoreLibPics_click();
    void cmdMoveBack_click();
    void cmdMoveOn_click();
    void lblPendImage_click();
    void lblLibImage_click();
    void lblPendImage_dblclick();
    void lblLibImage_dblclick();

private:
    // Steps shared by both pictures; returns false when the photo is missing.
    bool draw_row(const ReviewPicture& row, const QString& box, const QString& missing_suffix);

    ReviewState& r_;
    const Folders& folders_;
    ReviewView& view_;
    UiPort& ui_;
};

}  // namespace tavrin
