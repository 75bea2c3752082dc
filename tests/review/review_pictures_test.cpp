/*
 * Exercises ReviewPictures, which draws the pending and library pictures into a fake view, pages
 * thumbnails of a candidate's library rows, reads crops from drawing files and marks the caption
 * clicked. It works on a ReviewState it shares with the test, so tests set rows, counters and
 * scroll values directly and then call the handlers. Photos and drawings are written into a
 * temporary data folder, and messages go to a scripted UI port.
 */
#include "review/review_pictures.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "fake_review_view.h"
#include "review_test_files.h"
#include "support/scripted_ui_port.h"

namespace tavrin {
namespace {

using testing::colour_at;

class ReviewPicturesTest : public ::testing::Test {
protected:
    ReviewPicturesTest() {
        folders.data_folder = dir.path() + "/";
        folders.newpics_folder = dir.path() + "/newpic/";
    }
    // Builds a review row with a fixed date and the "Head" aspect; facing, side and comments
    // default to "L", "L" and empty.
    ReviewPicture row(const QString& photo, const QString& cell, const QString& facing = "L",
                      const QString& side = "L", const QString& comments = {}) {
        return {photo, cell, "2004-01-01", facing, side, comments, "Head"};
    }
    // Library rows of a candidate, then the counting pass over all of them.
    void count_library(const std::vector<ReviewPicture>& rows) {
        review.library_images.rows = rows;
        review.lib_pic_count = 0;
        review.previous_key.clear();
        for (int i = 1; i <= int(rows.size()); ++i) pictures.show_lib_image(i, 0, true);
    }

    QTemporaryDir dir;
    Folders folders;
    ReviewState review;
    testing::FakeReviewView view;
    testing::ScriptedUiPort ui;
    ReviewPictures pictures{review, folders, view, ui};
};

TEST_F(ReviewPicturesTest, CountingPassKeepsRunsOfTheSamePictureOnce) {
    testing::write_drawing(folders.data_folder, "B_HD", 5, 5, 50, 40);
    // A_HD and A2_HD show photo A uncropped, so the second is dropped. B_HD's crop makes it
    // differ, and A3_HD differs from B_HD, so 3 remain and the kept rows move up.
    count_library({row("A", "A_HD", "L", "L", "one"), row("A", "A2_HD", "L", "L", "two"), row("A", "B_HD"),
                   row("A", "A3_HD", "L", "L", "four")});
    // B differs from A by its crop size only.
    EXPECT_EQ(review.lib_pic_count, 3);
    EXPECT_EQ(review.library_images.row(1).comments, "one");
    EXPECT_EQ(review.library_images.row(2).cell, "B_HD");
    EXPECT_EQ(review.library_images.row(3).comments, "four");
    // The counting pass draws no picture.
    EXPECT_TRUE(view.pictures.isEmpty());  // nothing drawn

    // The next candidate's first picture counts even when it equals the last one.
    count_library({row("A", "A_HD"), row("C", "C_HD")});
    EXPECT_EQ(review.lib_pic_count, 2);
}

TEST_F(ReviewPicturesTest, ThumbnailsPageOneRowPerClickAndStopAtEitherEnd) {
    std::vector<ReviewPicture> rows;
    for (int i = 1; i <= 12; ++i) {
        const QString name = QString("P%1").arg(i);
        testing::write_photo(folders.newpics_folder, name, 60, 40);
        rows.push_back(row(name, name + "_HD"));
    }
    review.candidate_id = "7B";
    count_library(rows);
    ASSERT_EQ(review.lib_pic_count, 12);

    // The first page lays out 8 of 12 thumbnails in two rows of four; the buttons sit at
    // 4×254=1016, and the caption ends on the last drawn, P8.
    pictures.cmdMoreLibPics_click();
    EXPECT_TRUE(view.is_visible("cmdMoveOn"));
    EXPECT_TRUE(view.is_visible("cmdMoveBack"));
    EXPECT_EQ(view.places["picLibImage(8)"], QRect(762, 169, 254, 169));
    EXPECT_EQ(view.lefts["cmdMoveOn"], 1016);
    EXPECT_TRUE(view.caption("lblLibImage").startsWith(" showing: P8_HD of animal 7B"));

    // Each click moves the window one row: from 1 it reaches 12-8+1=5 after four clicks, and the
    // last two do nothing.
    for (int click = 0; click < 6; ++click) pictures.cmdMoveOn_click();
    EXPECT_EQ(review.first_lib_pic, 5);
    EXPECT_TRUE(view.caption("lblLibImage").startsWith(" showing: P12_HD"));
    for (int click = 0; click < 2; ++click) pictures.cmdMoveBack_click();
    EXPECT_EQ(review.first_lib_pic, 3);

    // The large picture shows the row before the thumbnail window; thumbnail 1 its first row.
    pictures.picLibImage_mouse_down(0, false);
    EXPECT_TRUE(view.caption("lblLibImage").startsWith(" showing: P2_HD"));
    pictures.cmdMoreLibPics_click();
    pictures.picLibImage_mouse_down(1, false);
    EXPECT_TRUE(view.caption("lblLibImage").startsWith(" showing: P1_HD"));
    EXPECT_TRUE(view.borders["picLibImage(1)"]);
    view.captions.remove("lblLibImage");
    // With the window at row 1 there is no row 0, so the caption is not touched.
    pictures.picLibImage_mouse_down(0, false);  // window at row 1: nothing happens
    EXPECT_FALSE(view.captions.contains("lblLibImage"));
}

TEST_F(ReviewPicturesTest, FewPicturesLayOutNothingOrOneThumbnail) {
    testing::write_photo(folders.newpics_folder, "A", 60, 40);
    review.library_images.rows = {row("A", "A_HD")};
    review.lib_pic_count = 0;
    // With a count of 0 no thumbnail is placed; with 1, one full-size cell and no paging.
    pictures.cmdMoreLibPics_click();
    EXPECT_TRUE(view.places.isEmpty());
    review.lib_pic_count = 1;
    pictures.cmdMoreLibPics_click();
    EXPECT_EQ(view.places["picLibImage(1)"], QRect(0, 0, 254, 169));
    EXPECT_FALSE(view.visible.value("cmdMoveOn", false));
    pictures.cmdMoveOn_click();  // never pages before row 1
    EXPECT_EQ(review.first_lib_pic, 1);
}

TEST_F(ReviewPicturesTest, PendingPictureTurnsCropsAndForgetsItsCropOnShiftClick) {
    testing::write_photo(folders.newpics_folder, "D", 300, 200);
    testing::write_photo(folders.newpics_folder, "S", 300, 200);
    // Crop: the bottom-right quarter.
    testing::write_drawing(folders.data_folder, "D_HD", 150, 100, 150, 100);
    review.pending_animal_id = "Ab01";
    // D is facing "R" with side "M", so it is turned; S is facing "R" with side "L", so it stays
    // upright.
    review.pending_images.rows = {row("D", "D_HD", "R", "M", "dorsal"), row("S", "S_FL", "R", "L")};

    view.set_scroll_value("vscPendList", 2);
    pictures.vscPendList_change();  // a lateral picture facing right stays upright
    EXPECT_EQ(colour_at(view.pictures["picPendImage"], 5, 5), "red");

    view.set_scroll_value("vscPendList", 1);
    pictures.vscPendList_change();
    EXPECT_EQ(view.caption("lblPendImage"), " showing: D_HD of animal Ab01 on 2004-01-01 dorsal");
    // D's crop is the yellow quarter, so even the turned centre is yellow.
    EXPECT_EQ(colour_at(view.pictures["picPendImage"], 60, 40), "yellow");

    // Shift and the right button: the drawing file goes and the whole photo shows turned.
    pictures.picPendImage_mouse_down(true, true);
    EXPECT_FALSE(QFile::exists(folders.data_folder + "savedraw/D_HD"));
    const QImage& turned = view.pictures["picPendImage"];
    EXPECT_EQ(colour_at(turned, 5, 5), "yellow");
    EXPECT_EQ(colour_at(turned, 114, 74), "red");
    EXPECT_EQ(review.pending_flip, -1);

    // A left click gives the row back its saved facing and side.
    review.pending_images.row(1).facing = "L";
    pictures.picPendImage_mouse_down(false, false);
    EXPECT_EQ(review.pending_images.row(1).facing, "R");
}

TEST_F(ReviewPicturesTest, MissingPhotoKeepsTheBoxClearAndTheCaption) {
    review.pending_images.rows = {row("gone", "G_HD")};
    view.captions["lblPendImage"] = "before";
    view.set_scroll_value("vscPendList", 1);
    // A missing photo gives one message, leaves the caption as it was and draws nothing.
    pictures.vscPendList_change();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "gone not in newpic");
    EXPECT_EQ(view.caption("lblPendImage"), "before");
    EXPECT_FALSE(view.shows_picture("picPendImage"));

    review.library_images.rows = {row("gone", "G_HD")};
    pictures.show_lib_image(1, 0, false);
    // The library side reports a missing photo in other words.
    EXPECT_EQ(ui.boxes[1].text, "gone missing from newpic folder");
}

TEST_F(ReviewPicturesTest, CaptionClicksMarkTheChosenPicture) {
    // Only one caption is red at a time: clicking the other clears it.
    pictures.lblPendImage_click();
    EXPECT_TRUE(review.pending_label_red);
    EXPECT_EQ(view.colours["lblPendImage"], QColor(255, 0, 0));
    pictures.lblLibImage_click();
    EXPECT_FALSE(review.pending_label_red);
    EXPECT_EQ(view.colours["lblPendImage"], QColor(0, 0, 0));
    // A double click arrives after its click and leaves both black.
    pictures.lblPendImage_click();
    // Double-clicking a caption that its click just made red leaves both captions black.
    pictures.lblPendImage_dblclick();
    EXPECT_FALSE(review.pending_label_red);
    EXPECT_EQ(view.colours["lblLibImage"], QColor(0, 0, 0));
}

}  // namespace
}  // namespace tavrin
