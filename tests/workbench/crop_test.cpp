// The crop rectangle, its magnification, and the photo boxes' size.
#include <gtest/gtest.h>

#include "workbench/core/crop.h"
#include "workbench/core/workbench_session.h"

namespace tavrin::workbench {
namespace {

const QSize kBox(960, 640);

TEST(Crop, WholePhotographByRightClickCorners) {
    const auto c = compute_crop({0, 0}, {960, 640}, kBox, QSize(1500, 1000), kBox);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->record, (CropRecord{0, 0, 960, 640, 0, 0, 1500, 1000, 0}));
    EXPECT_FLOAT_EQ(c->magnification, 1.0f);
    // A 4 : 3 photograph is widened to the box's 3 : 2 from its top-left corner.
    const auto w = compute_crop({0, 0}, {960, 640}, kBox, QSize(1200, 900), kBox);
    EXPECT_EQ(w->record.source_width, 1350);
    EXPECT_EQ(w->record.source_height, 900);
}

TEST(Crop, CornerOrderDoesNotMatterAndTheWiderSideGoverns) {
    const QSize photo(1500, 1000);
    const auto a = compute_crop({100, 200}, {400, 300}, kBox, photo, kBox);
    const auto b = compute_crop({400, 300}, {100, 200}, kBox, photo, kBox);
    const auto d = compute_crop({100, 300}, {400, 200}, kBox, photo, kBox);  // lower-left, upper-right
    ASSERT_TRUE(a && b && d);
    EXPECT_EQ(a->record, b->record);
    EXPECT_EQ(a->record, d->record);
    // 300 x 100 box pixels is wider than 3 : 2: the width keeps, the height follows.
    EXPECT_EQ(a->record.width_governs, -1);
    EXPECT_EQ(a->record.source_width, 469);  // 300 / 960 * 1500 = 468.75
    EXPECT_EQ(a->record.source_height, 313);  // 469 / 1.5 = 312.67
    EXPECT_EQ(a->record.source_x, 156);       // 100 / 960 * 1500 = 156.25
    EXPECT_FLOAT_EQ(a->magnification, 3.2f);  // 960 / 300
    EXPECT_FLOAT_EQ(saved_crop_magnification(a->record, photo), 1500.0f / 469.0f);
    // A tall rectangle: the height governs.
    const auto t = compute_crop({100, 100}, {200, 400}, kBox, photo, kBox);
    EXPECT_EQ(t->record.width_governs, 0);
    EXPECT_FLOAT_EQ(t->magnification, 640.0f / 300.0f);
}

TEST(Crop, RectangleWithoutAreaIsRefused) {
    EXPECT_FALSE(compute_crop({100, 200}, {400, 200}, kBox, QSize(1500, 1000), kBox));
    EXPECT_FALSE(compute_crop({100, 200}, {100, 300}, kBox, QSize(1500, 1000), kBox));
}

TEST(Crop, SourceBeyondThePhotographShowsBlack) {
    QImage photo(100, 100, QImage::Format_RGB32);
    photo.fill(Qt::white);
    const QImage out = render_crop(photo, CropRecord{0, 0, 300, 200, 0, 0, 150, 100, -1}, QSize(300, 200));
    EXPECT_EQ(out.pixelColor(10, 100), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(290, 100), QColor(Qt::black));
}

// Every crop the window can make fits the photograph it was made on; records that
// no crop of that photograph can give are refused.
TEST(Crop, SavedCropsAreCheckedAgainstThePhotograph) {
    for (const QSize photo : {QSize(1500, 1000), QSize(4000, 1000), QSize(1000, 3000), QSize(8660, 5774)}) {
        for (const auto& [c0, c1] : std::vector<std::pair<QPoint, QPoint>>{
                 {{0, 0}, {960, 640}}, {{900, 10}, {960, 30}}, {{10, 600}, {20, 640}}, {{959, 639}, {0, 0}}}) {
            const auto c = compute_crop(c0, c1, kBox, photo, kBox);
            ASSERT_TRUE(c);
            EXPECT_EQ(crop_record_problem(c->record, photo), QString()) << photo.width() << "x" << photo.height();
        }
    }
    const QSize photo(1500, 1000);
    for (const CropRecord& bad : {CropRecord{0, 0, 960, 640, 0, 0, 32767, 32767, -1},
                                  CropRecord{0, 0, 960, 640, -5, 0, 300, 200, -1},
                                  CropRecord{0, 0, 960, 640, 1500, 0, 300, 200, -1},
                                  CropRecord{0, 0, 960, 640, 0, 0, 0, 200, 0},
                                  CropRecord{0, 0, 0, 0, 0, 0, 300, 200, -1},
                                  CropRecord{0, 0, 960, 640, 0, 0, 300, 9000, -1},
                                  CropRecord{0, 0, 960, 640, 0, 0, 9000, 1000, 0}})
        EXPECT_NE(crop_record_problem(bad, photo), QString()) << bad.source_width << "x" << bad.source_height;
    // A destination of odd proportions does not let the source grow past the
    // photograph: each side must fit it (as widened to the marking box's proportions).
    for (const CropRecord& flat : {CropRecord{0, 0, 32767, 1, 0, 0, 32767, 4000, 0},
                                   CropRecord{0, 0, 1, 32767, 0, 0, 6000, 32767, -1}})
        EXPECT_NE(crop_record_problem(flat, QSize(6000, 4000)), QString()) << flat.source_width << "x"
                                                                          << flat.source_height;
}

TEST(PictureBoxes, SizeFollowsTheScreen) {
    EXPECT_EQ(picture_box_size(QSize(1024, 768)), QSize(960, 640));
    EXPECT_EQ(picture_box_size(QSize(1920, 1080)), QSize(1371, 914));
}

}  // namespace
}  // namespace tavrin::workbench
