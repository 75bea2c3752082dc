#include "window_layout.h"

namespace tavrin {

ScreenTwips screen_twips(int width_pixels, int height_pixels) {
    return {Long(width_pixels) * kTwipsPerPixel, Long(height_pixels) * kTwipsPerPixel};
}

double picture_divisor(const ScreenTwips& screen) {
    return 1.5 * double(screen.height) > double(screen.width) ? 12000.0 : 10750.0;
}

Places design_places() {
    Places p;
    for (const ControlSpec& c : main_window_controls()) p[c.name] = c.place;
    return p;
}

void apply_load_layout(Places& p, const ScreenTwips& screen) {
    // Review pictures scale with the screen height, keeping a 24:15 aspect.
    const double divisor = picture_divisor(screen);
    std::vector<QString> scaled;
    for (int i = 0; i <= 8; ++i) scaled.push_back(QStringLiteral("picLibImage(%1)").arg(i));
    scaled.insert(scaled.end(), {"picPendImage", "picLoadLibImage", "picLoadPendImage"});
    for (const QString& n : scaled) p[n].width = double(screen.height) * p[n].width / divisor;
    for (const QString& n : scaled) p[n].height = p[n].width * 15.0 / 24.0;

    for (const char* n : {"picExtract", "picProcess", "picShapes"}) {
        p[n].width = 260;
        p[n].height = 260;
    }

    p["picProcess"].left = p["picExtract"].right() + 20;
    p["picShapes"].left = p["picProcess"].right() + 20;
    p["hscAvgDepth"].left = p["picProcess"].right() + 20;

    p["lblExtract"].left = p["picExtract"].left;
    p["lblExtract"].top = p["picExtract"].bottom();

    p["lblPic2"].left = p["picProcess"].left + 50;
    p["lblPic2"].top = p["picProcess"].bottom();
    p["lblPic3"].top = p["picShapes"].bottom();

    p["cmdToggleSpots"].left = p["picExtract"].right() - p["cmdToggleSpots"].width;
    // The spot and seed counts stand on the row above the spot tools and end where the
    // tools begin: the scroll bar and the buttons are drawn over the labels and cut off
    // whatever of a caption runs under them. The seed count stands over "Hide".
    Place& spots = p["lblNumberSpots"];
    spots.top = p["hscLimitSpots"].top - spots.height;
    Place& seeds = p["lblNumberSeeds"];
    seeds.left = p["cmdToggleSpots"].left;
    seeds.width = p["cmdToggleSpots"].width;
    seeds.top = p["cmdToggleSpots"].top - seeds.height;

    p["cmdSaveExtract"].top = p["picShapes"].bottom();
    p["cmdSaveExtract"].left = p["picShapes"].right() - p["cmdSaveExtract"].width;
    // "Save extract" sits at the right of the same row and lies above the label: the
    // label takes the whole width before it, so the fill caption is read whole.
    p["lblPic3"].left = p["picShapes"].left;
    p["lblPic3"].width = p["cmdSaveExtract"].left - p["lblPic3"].left;

    Place& lib = p["picLibImage(0)"];
    const Place& pend = p["picPendImage"];
    lib.left = pend.right() + 10;

    p["ProgressBar1"].left = lib.left;
    p["ProgressBar1"].width = lib.width - p["cmdMatch"].width;
    p["lblProgress"].left = lib.left;

    p["vscAnimList"].left = lib.right();
    p["vscAnimList"].top = lib.top;
    p["vscAnimList"].height = lib.height;

    p["lblLibImage"].left = lib.left;
    p["lblLibImage"].top = lib.bottom();
    p["lblLibImage"].width = lib.width;

    p["cmdSetupChoice"].left = pend.right() - p["cmdSetupChoice"].width;
    p["cmdMoreLibPics"].left = p["cmdSetupChoice"].left - p["cmdMoreLibPics"].width;
    // The comparison caption ran on under "more lib pics": it takes two lines of the
    // width before that button, ending where the pending picture begins.
    Place& which = p["lblWhichExtract"];
    which.height *= 2;
    which.top = pend.top - which.height;
    which.width = p["cmdMoreLibPics"].left - which.left;

    p["cmdMatch"].left = lib.right() - p["cmdMatch"].width;

    p["cmdSkip"].top = pend.height * 3.0 / 4.0;
    p["cmdContinue"].top = pend.height * 3.0 / 4.0;

    p["vscPendList"].left = pend.left - p["vscPendList"].width;
    p["vscPendList"].top = pend.top;
    p["vscPendList"].height = pend.height;

    p["lblPendImage"].left = pend.left;
    p["lblPendImage"].top = pend.bottom();
    p["lblPendImage"].width = pend.width;
}

}  // namespace tavrin
