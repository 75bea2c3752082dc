/*
 * Checks the main window's layout arithmetic in twips. screen_twips turns a pixel size into twips,
 * and picture_divisor picks a divisor from the screen's shape. apply_load_layout rescales the
 * design places so each picture's width grows by screen height over that divisor. Neighbouring
 * controls keep fixed offsets from the scaled pictures.
 */
#include <gtest/gtest.h>
#include "main/window/window_layout.h"

using namespace tavrin;

TEST(WindowLayout, DivisorFollowsScreenShape) {
    // A 16:9 screen gets 10750, while 5:4 and 4:3 screens both get 12000.
    EXPECT_EQ(picture_divisor(screen_twips(1920, 1080)), 10750.0);
    EXPECT_EQ(picture_divisor(screen_twips(1280, 1024)), 12000.0);
    EXPECT_EQ(picture_divisor(screen_twips(1024, 768)), 12000.0);
    // Larger than a 16-bit twip count holds: still computed from the true size.
    EXPECT_EQ(screen_twips(3840, 2160).width, 57600);
    EXPECT_EQ(picture_divisor(screen_twips(3840, 2160)), 10750.0);
}

TEST(WindowLayout, ScaledPicturesAndPlacesAtTwoScreenSizes) {
    struct Case {
        int w, h;
        double factor;  // screen height in twips / divisor
    };
    // At 1920x1080 the factor is 1080 x 15 = 16200 twips over 10750; at 1024x768 it is 11520 over
    // 12000, exactly 0.96.
    for (const Case& k : {Case{1920, 1080, 16200.0 / 10750.0}, Case{1024, 768, 0.96}}) {
        Places p = design_places();
        apply_load_layout(p, screen_twips(k.w, k.h));
        SCOPED_TRACE(k.w);
        for (const char* n : {"picPendImage", "picLibImage(0)", "picLibImage(5)", "picLoadLibImage", "picLoadPendImage"}) {
            const Place design = design_places()[n];
            EXPECT_NEAR(p[n].width, design.width * k.factor, 1e-9) << n;
            // Every checked picture keeps a 24:15 width to height.
            EXPECT_DOUBLE_EQ(p[n].height, p[n].width * 15 / 24) << n;
        }
        const Place& pend = p["picPendImage"];
        const Place& lib = p["picLibImage(0)"];
        EXPECT_DOUBLE_EQ(lib.left, pend.right() + 10);
        EXPECT_DOUBLE_EQ(p["vscAnimList"].left, lib.right());
        EXPECT_DOUBLE_EQ(p["vscAnimList"].height, lib.height);
        EXPECT_DOUBLE_EQ(p["ProgressBar1"].width, lib.width - 57);
        EXPECT_DOUBLE_EQ(p["cmdMatch"].left, lib.right() - 57);
        EXPECT_DOUBLE_EQ(p["lblLibImage"].top, lib.bottom());
        EXPECT_DOUBLE_EQ(p["cmdSetupChoice"].left, pend.right() - 97);
        EXPECT_DOUBLE_EQ(p["cmdMoreLibPics"].left, pend.right() - 97 - 105);
        EXPECT_DOUBLE_EQ(p["cmdSkip"].top, pend.height * 3 / 4);
        EXPECT_DOUBLE_EQ(p["vscPendList"].left, pend.left - 17);
        EXPECT_DOUBLE_EQ(p["lblPendImage"].width, pend.width);
    }
}

TEST(WindowLayout, ExtractAreaFollowsFixedPictures) {
    Places p = design_places();
    apply_load_layout(p, screen_twips(1024, 768));
    EXPECT_EQ(p["picExtract"], (Place{184, 40, 260, 260}));
    // The next two pictures follow with 20-unit gaps: 184 + 260 + 20 = 464, then 464 + 260 + 20 =
    // 744.
    EXPECT_EQ(p["picProcess"].left, 464);
    EXPECT_EQ(p["picShapes"].left, 744);
    EXPECT_EQ(p["hscAvgDepth"].left, 744);
    EXPECT_EQ(p["picProcess"].height, 260);
    EXPECT_EQ(p["lblExtract"].top, 300);
    EXPECT_EQ(p["lblPic2"].left, 514);
    EXPECT_EQ(p["lblPic3"].left, 744);
    EXPECT_EQ(p["lblPic3"].right(), p["cmdSaveExtract"].left);
    // 444 is the extract picture's right edge, 184 + 260, and 1004 - 97 = 907 is where the save
    // button starts, which is also where lblPic3 ends.
    EXPECT_EQ(p["cmdToggleSpots"].left, 444 - 73);
    EXPECT_EQ(p["cmdSaveExtract"].left, 1004 - 97);
    EXPECT_EQ(p["cmdSaveExtract"].top, 300);
}
