/*
 * Checks the pure picture geometry used by the review: which part of a photo is drawn given an
 * optional crop and a box, when a picture is turned half round, how that source rectangle
 * stretches onto the box, where thumbnails go for a given picture count, and how the saved drawing
 * file that holds a crop is found and read. Each test feeds fixed sizes or files and compares
 * exact results.
 */
#include "review/picture_geometry.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "review/drawing_crop.h"
#include "workbench/core/drawing_file.h"
#include "review_test_files.h"

namespace tavrin {
namespace {

using testing::colour_at;

// One table row: the crop read from a drawing, if any, the photo and box sizes, the flip (1
// upright, -1 turned), and the source rectangle expected back.
struct SourceCase {
    const char* name;
    std::optional<CropSource> crop;
    QSize photo;
    QSize box;
    int flip;
    SourceRect expected;
};

// A usable crop is returned as it stands; a zero x, y or width falls back to the whole photo. A
// whole photo is widened or heightened to the box's 3:2 ratio, e.g. 300x100 in 120x80 becomes
// 300x(300/1.5)=300x200. Turned rectangles start at the far corner with negative extents, e.g.
// 10+100=110, 20+50=70.
TEST(ReviewSourceRect, CropOrWholePhotoUprightOrTurned) {
    const SourceCase cases[] = {
        {"crop upright", CropSource{10, 20, 100, 50}, {300, 200}, {120, 80}, 1, {10, 20, 100, 50}},
        {"crop turned: origin names the bottom-right corner", CropSource{10, 20, 100, 50}, {300, 200}, {120, 80}, -1,
         {110, 70, -100, -50}},
        {"source x of 0 is no crop", CropSource{0, 20, 100, 50}, {300, 200}, {120, 80}, 1, {0, 0, 300, 200}},
        {"source y of 0 is no crop", CropSource{10, 0, 100, 50}, {300, 200}, {120, 80}, 1, {0, 0, 300, 200}},
        {"crop without size is no crop", CropSource{10, 20, 0, 50}, {300, 200}, {120, 80}, 1, {0, 0, 300, 200}},
        {"wide photo in a squarer box grows downward", std::nullopt, {300, 100}, {120, 80}, 1, {0, 0, 300, 200}},
        {"tall photo grows to the right", std::nullopt, {100, 200}, {120, 80}, 1, {0, 0, 300, 200}},
        {"whole photo turned", std::nullopt, {300, 100}, {120, 80}, -1, {300, 100, -300, -200}},
    };
    for (const SourceCase& c : cases)
        EXPECT_EQ(review_source_rect(c.crop, c.photo, c.box, c.flip), c.expected) << c.name;
}

// Of these three facing/side pairs, only "R" with "M" gives -1.
TEST(ReviewFlip, OnlyDorsalPicturesFacingRightAreTurned) {
    EXPECT_EQ(review_flip("R", "M"), -1);
    EXPECT_EQ(review_flip("R", "L"), 1);
    EXPECT_EQ(review_flip("L", "M"), 1);
}

TEST(RenderReviewPicture, StretchesTheSourceOverTheBoxAndTurnsItHalfRound) {
    // The quartered test photo is red top-left and yellow bottom-right; from the turned checks,
    // blue is bottom-left and green top-right.
    const QImage photo = testing::quartered_photo(300, 200);
    const QSize box(120, 80);
    const QImage upright = render_review_picture(photo, {0, 0, 300, 200}, box);
    EXPECT_EQ(upright.size(), box);
    EXPECT_EQ(colour_at(upright, 5, 5), "red");
    EXPECT_EQ(colour_at(upright, 114, 74), "yellow");

    // Turned half round: top and bottom as well as left and right exchanged (not a mirror).
    const QImage turned = render_review_picture(photo, review_source_rect(std::nullopt, {300, 200}, box, -1), box);
    EXPECT_EQ(colour_at(turned, 5, 5), "yellow");
    EXPECT_EQ(colour_at(turned, 114, 5), "blue");
    EXPECT_EQ(colour_at(turned, 5, 74), "green");

    // A crop of the bottom-right quarter fills the box; beyond the photo the box is black.
    const QImage crop = render_review_picture(photo, {150, 100, 150, 100}, box);
    EXPECT_EQ(colour_at(crop, 5, 5), "yellow");
    EXPECT_EQ(colour_at(crop, 114, 74), "yellow");
    const QImage wide_photo = testing::quartered_photo(300, 100);
    // The source grows to 300x200, so the 100-row photo fills only the top 40 box rows. x=90 maps
    // to source x=225 (top-right, green); y=78 lies below the photo (black).
    const QImage wide = render_review_picture(wide_photo, review_source_rect(std::nullopt, {300, 100}, box, 1), box);
    EXPECT_EQ(colour_at(wide, 90, 10), "green");
    EXPECT_EQ(colour_at(wide, 60, 78), "black");
}

TEST(ThumbnailPlace, SizesByCountInTwoRowsOfFour) {
    // Total width is 1016 throughout: one or more than four pictures give 254x169 cells in rows of
    // four, two give 508x339 and three give 338x225. Picture 5 of 8 starts the second row at
    // y=169.
    EXPECT_EQ(thumbnail_place(2, 2), QRect(508, 0, 508, 339));
    EXPECT_EQ(thumbnail_place(3, 3), QRect(676, 0, 338, 225));
    EXPECT_EQ(thumbnail_place(1, 1), QRect(0, 0, 254, 169));
    EXPECT_EQ(thumbnail_place(8, 4), QRect(762, 0, 254, 169));
    EXPECT_EQ(thumbnail_place(8, 5), QRect(0, 169, 254, 169));
    EXPECT_EQ(thumbnail_place(6, 6), QRect(254, 169, 254, 169));
}

TEST(DrawingCrop, ReadsTheSourceRectangleAndSharesTheHeadDrawing) {
    QTemporaryDir dir;
    const QString data = dir.path() + "/";
    // Writes a drawing holding x, y, width and height; the second file is one byte short of
    // kDrawingFileSize.
    testing::write_drawing(data, "IMG001_1_HD", 11, 22, 333, -4);
    testing::write_drawing(data, "SHORT_HD", 1, 2, 3, 4, kDrawingFileSize - 1);

    const std::optional<QString> path = review_drawing_path(data, "IMG001_A_HD");
    ASSERT_TRUE(path);
    // The review looks up the drawing named with "1" in place of "A", so pictures of one photo
    // share its head drawing.
    EXPECT_EQ(*path, data + "savedraw/IMG001_1_HD");
    const std::optional<CropSource> crop = read_drawing_crop(*path);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->x, 11);
    EXPECT_EQ(crop->y, 22);
    EXPECT_EQ(crop->width, 333);
    // The reader passes a negative height through unchanged.
    EXPECT_EQ(crop->height, -4);
    EXPECT_EQ(*exact_drawing_path(data, "IMG001_A_HD"), data + "savedraw/IMG001_A_HD");

    // Files that are too short or missing give no crop, and names holding ".." or "/" give no
    // path.
    EXPECT_FALSE(read_drawing_crop(data + "savedraw/SHORT_HD"));
    EXPECT_FALSE(read_drawing_crop(data + "savedraw/none"));
    EXPECT_FALSE(review_drawing_path(data, "../x"));
    EXPECT_FALSE(review_drawing_path(data, "a/b"));
}

}  // namespace
}  // namespace tavrin
