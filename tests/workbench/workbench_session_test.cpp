// The extraction window's logic walked through whole pictures: crop, midline, edges,
// fits, extract and OK (without shade sampling), Retrieve of the saved drawing, and
// the shade-sampling path with classification, mask painting and undo.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLineF>
#include <cmath>
#include "support/scripted_ui_port.h"
#include "workbench/core/colours.h"
#include "workbench/core/drawing_file.h"
#include "workbench/core/prompts.h"
#include "workbench/core/workbench_session.h"
#include "workbench_fixture.h"

namespace tavrin::testing {
namespace {

using workbench::Button;
using workbench::WorkbenchSession;
namespace prompt = workbench::prompt;

ImageRecord picture() {
    ImageRecord r;
    r.cell = "cell07AB";
    r.id = "A12";
    r.photo = "photo1";
    r.cell_no = 7;
    return r;
}

struct SessionRun {
    WorkbenchProject project;
    ScriptedUiPort ui;
    WorkbenchSession s{project.state, ui};
    std::vector<QString> prompts;
    std::vector<ExtractFields> written;

    SessionRun() { s.set_random_source([] { return 0.25; }); }
    QString prompt_now() const { return s.control("LabInstruct").caption; }
    void note() {
        if (prompts.empty() || prompts.back() != prompt_now()) prompts.push_back(prompt_now());
    }
    QSize box{960, 640};
    bool load() {
        const bool ok = s.load(picture(), box, [this](const ExtractFields& f) {
            written.push_back(f);
            return QString();
        });
        note();
        return ok;
    }
    void midline() {
        for (int x : {110, 300, 500, 700, 850}) s.picture_mouse_up(Button::Left, x, kAxisY + (x == 500 ? 4 : 0));
        note();
    }
    // "left" is the bottom edge: on the animal's left, above the midline when it faces right.
    void edges() {
        s.select_option("OptionBot");
        for (int x : {250, 450, 650}) s.picture_mouse_up(Button::Left, x, kAxisY - body_half_width(x));
        note();
        s.select_option("OptionTop");
        for (int x : {250, 450, 650}) s.picture_mouse_up(Button::Left, x, kAxisY + body_half_width(x));
        note();
    }
};

TEST(WorkbenchSession, ManualEdgesFitExtractAndAccept) {
    SessionRun r;
    ASSERT_TRUE(r.load()) << (r.ui.boxes.empty() ? "" : r.ui.boxes.back().text.toStdString());
    EXPECT_EQ(r.s.control("Label1").caption, "cell07AB, ID: A12");
    EXPECT_FALSE(r.s.control("CmdRetrieve").enabled);
    r.s.crop_mouse_down(Button::Right, 5, 5);
    r.note();
    EXPECT_TRUE(r.s.control("Picture1").visible);
    EXPECT_FALSE(r.s.control("PicBoxCrop").visible);
    EXPECT_FLOAT_EQ(r.s.crop_magnification(), 1.0f);
    r.midline();
    EXPECT_EQ(r.s.known_points().midline.count, 5);
    EXPECT_TRUE(r.s.control("MidLine(4)").visible);

    r.s.init_fit_click();  // Continue
    r.note();
    EXPECT_FALSE(r.s.midline_phase());
    EXPECT_TRUE(r.s.control("UserControl11(0)").visible);
    EXPECT_TRUE(r.s.control("OptionBot").visible);
    EXPECT_EQ(r.s.top_edge().count, 2);  // nose anchors
    r.edges();
    EXPECT_EQ(r.s.control("CmdInitFit").caption, "Initial Fit");
    EXPECT_EQ(r.s.bottom_edge().count, 5);

    r.s.init_fit_click();  // Initial Fit, which runs one Fit
    r.note();
    EXPECT_TRUE(r.s.control("CmdFit").visible);
    EXPECT_FALSE(r.s.control("cmdExtract").visible);
    EXPECT_EQ(r.s.known_points().top.count, 20);
    EXPECT_EQ(r.s.control("CmdToggleModel").caption, "Hide Model");
    EXPECT_EQ(r.s.control("CmdToggleControls").caption, "Show Pins");

    r.s.fit_click();
    r.note();
    EXPECT_TRUE(r.s.control("cmdExtract").visible && r.s.control("cmdExtract").enabled);
    // The fitted model runs along the marked animal.
    const QPoint nose = workbench::body_point_on_screen(r.s.model(), r.project.state.settings.model_settings, 100, 0);
    EXPECT_LT(std::hypot(nose.x() - 850, nose.y() - kAxisY), 25);
    // Seen from above with the back toward the camera: the left hind leg lies on the
    // animal's left, above the midline on the screen.
    const QPoint leg = workbench::body_point_on_screen(r.s.model(), r.project.state.settings.model_settings, 14, 1.3963);
    EXPECT_LT(leg.y(), kAxisY - 30);

    r.s.extract_click();
    r.note();
    EXPECT_TRUE(r.ui.boxes.empty()) << r.ui.boxes.front().text.toStdString();
    EXPECT_TRUE(r.s.control("PictureCell").visible);
    EXPECT_TRUE(r.s.control("cmdOK").visible);
    EXPECT_TRUE(QFileInfo::exists(r.project.data_folder + "savedraw/cell07AB"));
    // The back is seen from above: most cells are sampled and the spots are dark.
    const Extract& ex = r.project.state.extract;
    int masked = 0;
    double lo = 255;
    for (int a = 1; a <= 64; ++a)
        for (int b = 1; b <= 128; ++b) {
            masked += ex.mask(a, b) != 0;
            if (ex.mask(a, b) == 0) lo = std::min(lo, ex.values(a, b));
        }
    EXPECT_LT(masked, 64 * 128 / 4);
    EXPECT_LT(lo, 60);
    EXPECT_LT(r.s.centre_view_angle(), 30);

    r.s.ok_click();
    EXPECT_TRUE(r.s.closed());
    EXPECT_TRUE(r.project.state.extract.accepted);
    ASSERT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.written[0].facing, "R");
    EXPECT_EQ(r.written[0].side, "R");  // lateral aspect
    EXPECT_GT(r.written[0].scale, 5);
    EXPECT_TRUE(r.s.show_model_lines());

    const std::vector<QString> want = {prompt::crop,  prompt::midline, prompt::edges,   prompt::edge_added,
                                       prompt::edges, prompt::extract, prompt::extracted};
    EXPECT_EQ(r.prompts, want);

    // The next showing of the window for the same cell can retrieve the drawing.
    r.prompts.clear();
    ASSERT_TRUE(r.load());
    EXPECT_TRUE(r.s.control("CmdRetrieve").enabled);
    EXPECT_FALSE(r.s.control("Picture1").visible);
    r.s.retrieve_click();
    EXPECT_TRUE(r.s.control("Picture1").visible);
    EXPECT_EQ(r.s.control("CmdInitFit").caption, "Initial Fit");
    EXPECT_EQ(r.prompt_now(), prompt::crop);
    EXPECT_FALSE(r.s.midline_phase());
    EXPECT_EQ(r.s.known_points().midline.count, 5);
    EXPECT_EQ(r.s.top_edge().count, 5);  // Extract saved the markers as placed
    EXPECT_TRUE(r.s.control("TopEdge(4)").visible);
    EXPECT_FALSE(r.s.control("TopEdge(1)").visible);
    r.s.init_fit_click();
    r.s.fit_click();
    EXPECT_TRUE(r.s.control("cmdExtract").enabled);
    r.s.scrap_click();
    EXPECT_TRUE(r.project.state.extract.scrapped);
}

// Crop, midline, edges, both fits and Extract at the run's box size.
void mark_fit_extract(SessionRun& r) {
    const double f = r.box.width() / 960.0;
    r.s.crop_mouse_down(Button::Right, 5, 5);
    for (int x : {110, 300, 500, 700, 850}) r.s.picture_mouse_up(Button::Left, x * f, (kAxisY + (x == 500 ? 4 : 0)) * f);
    r.s.init_fit_click();
    r.s.select_option("OptionBot");
    for (int x : {250, 450, 650}) r.s.picture_mouse_up(Button::Left, x * f, (kAxisY - body_half_width(x)) * f);
    r.s.select_option("OptionTop");
    for (int x : {250, 450, 650}) r.s.picture_mouse_up(Button::Left, x * f, (kAxisY + body_half_width(x)) * f);
    r.s.init_fit_click();
    r.s.fit_click();
    r.s.extract_click();
}

// Pearson correlation of two extracts over the cells both leave open.
double agreement(const Extract& a, const Extract& b, int cols, int rows) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    int n = 0;
    for (int i = 1; i <= cols; ++i)
        for (int j = 1; j <= rows; ++j) {
            if (a.mask(i, j) != 0 || b.mask(i, j) != 0) continue;
            const double x = a.values(i, j), y = b.values(i, j);
            sa += x, sb += y, saa += x * x, sbb += y * y, sab += x * y, ++n;
        }
    if (n < 2) return 0;
    const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    return cov / std::sqrt(va * vb);
}

TEST(WorkbenchSession, RetrieveAtAnotherBoxSizeGivesTheSameMarksAndExtract) {
    SessionRun r;
    ASSERT_TRUE(r.load());
    mark_fit_extract(r);
    const KnownPoints marked = r.s.known_points();
    const Extract first = r.project.state.extract;
    r.s.fit_click();  // a Fit after Extract: OK saves the resampled edges, the bottom one tail first
    r.s.ok_click();
    ASSERT_TRUE(r.s.closed());

    // The same cell on a smaller screen.
    r.box = QSize(720, 480);
    ASSERT_TRUE(r.load());
    r.s.retrieve_click();
    const KnownPoints& kp = r.s.known_points();
    ASSERT_EQ(kp.midline.count, marked.midline.count);
    for (int i = 0; i < kp.midline.count; ++i) {
        EXPECT_NEAR(kp.midline.x[i] * 960.0 / 720, marked.midline.x[i], 1.5) << i;
        EXPECT_NEAR(kp.midline.y[i] * 960.0 / 720, marked.midline.y[i], 1.5) << i;
    }
    // The edges start at their nose anchors, as a fresh marking's do.
    const QPointF nose(kp.midline.x[kp.midline.count - 1], kp.midline.y[kp.midline.count - 1]);
    for (const auto* e : {&r.s.top_edge(), &r.s.bottom_edge()})
        EXPECT_LT(QLineF(e->marker[0], nose).length(), QLineF(e->marker[e->count - 1], nose).length());

    r.s.init_fit_click();
    // The bottom edge runs one way only: no fold back to the tail.
    int turns = 0;
    for (int i = 2; i < 20; ++i) {
        const double a = kp.bottom.x[i - 1] - kp.bottom.x[i - 2], b = kp.bottom.x[i] - kp.bottom.x[i - 1];
        turns += a * b < 0;
    }
    EXPECT_EQ(turns, 0);
    r.s.fit_click();
    r.s.extract_click();
    const Extract& again = r.project.state.extract;
    int same_mask = 0;
    for (int a = 1; a <= 64; ++a)
        for (int b = 1; b <= 128; ++b) same_mask += (first.mask(a, b) == 0) == (again.mask(a, b) == 0);
    EXPECT_GT(same_mask, 64 * 128 * 95 / 100);
    EXPECT_GT(agreement(first, again, 64, 128), 0.9);
}

TEST(WorkbenchSession, OkOnAnAlmostFullyMaskedExtractAsksFirst) {
    SessionRun r;
    ASSERT_TRUE(r.load());
    r.s.set_text("txtAngle", "1");  // hardly any cell is seen that squarely
    mark_fit_extract(r);
    r.ui.answers = {MsgResult::No};
    r.s.ok_click();
    ASSERT_EQ(r.ui.boxes.size(), 1u);
    EXPECT_EQ(r.ui.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(r.s.closed());
    EXPECT_FALSE(r.project.state.extract.accepted);
    r.s.set_text("txtAngle", "65");
    r.s.extract_click();
    r.s.ok_click();  // a sound extract is accepted without a question
    EXPECT_EQ(r.ui.boxes.size(), 1u);
    EXPECT_TRUE(r.s.closed());
}

TEST(WorkbenchSession, ContinueWithoutMidlineAsksForIt) {
    SessionRun r;
    ASSERT_TRUE(r.load());
    r.s.crop_mouse_down(Button::Right, 0, 0);
    r.s.init_fit_click();
    ASSERT_EQ(r.ui.boxes.size(), 1u);
    EXPECT_EQ(r.ui.boxes[0].text, "please place midline");
    EXPECT_TRUE(r.s.midline_phase());
    EXPECT_TRUE(r.s.control("OptionTop").visible);
    EXPECT_EQ(r.prompt_now(), prompt::edges);
    // With an option chosen a click adds an edge point, not a midline point.
    r.s.select_option("OptionTop");
    r.s.picture_mouse_up(Button::Left, 300, 300);
    EXPECT_EQ(r.s.known_points().midline.count, 0);
    EXPECT_EQ(r.s.top_edge().count, 1);
}

TEST(WorkbenchSession, DegenerateCropStartsAgain) {
    SessionRun r;
    ASSERT_TRUE(r.load());
    r.s.crop_mouse_down(Button::Left, 100, 200);
    r.s.crop_mouse_down(Button::Left, 400, 200);
    EXPECT_EQ(r.ui.boxes.size(), 1u);
    EXPECT_TRUE(r.s.control("PicBoxCrop").visible);
    r.s.crop_mouse_down(Button::Left, 100, 100);
    r.s.crop_mouse_down(Button::Right, 0, 0);  // a right click after a left one: the whole photo
    EXPECT_EQ(r.s.crop_record().source_width, 960);
}

// A drawing file whose crop could not come from this photograph (here one that would
// need a 4 GB picture) is refused with a message naming it; its far-flung midline
// points are never used.
TEST(WorkbenchSession, RetrieveRefusesACropThatDoesNotFitThePhoto) {
    SessionRun r;
    DrawingRecord bad;
    bad.crop = CropRecord{0, 0, 960, 640, 0, 0, 32767, 32767, -1};
    bad.known_points.midline.count = 3;
    for (int i = 0; i < 3; ++i) {
        bad.known_points.midline.x[i] = i % 2 ? 2147483647 : -2147483647;
        bad.known_points.midline.y[i] = i % 2 ? -2147483647 : 2147483647;
    }
    const QString path = r.project.data_folder + "savedraw/" + picture().cell;
    ASSERT_EQ(write_drawing_file(path, bad), QString());
    ASSERT_TRUE(r.load());
    r.s.retrieve_click();
    ASSERT_EQ(r.ui.boxes.size(), 1u);
    EXPECT_TRUE(r.ui.boxes[0].text.contains(path)) << r.ui.boxes[0].text.toStdString();
    EXPECT_TRUE(r.ui.boxes[0].text.contains("960 x 640")) << r.ui.boxes[0].text.toStdString();
    EXPECT_FALSE(r.s.control("Picture1").visible);
    EXPECT_EQ(r.s.known_points().midline.count, 0);
    // The operator can still crop by hand.
    r.s.crop_mouse_down(Button::Right, 0, 0);
    EXPECT_TRUE(r.s.control("Picture1").visible);
}

TEST(WorkbenchSession, MissingPhotographIsReportedAndOnlyScrapRemains) {
    SessionRun r;
    ImageRecord rec = picture();
    rec.photo = "nothere";
    EXPECT_FALSE(r.s.load(rec, QSize(960, 640), {}));
    ASSERT_EQ(r.ui.boxes.size(), 1u);
    EXPECT_TRUE(r.ui.boxes[0].text.contains("nothere.jpg"));
    r.s.crop_mouse_down(Button::Right, 0, 0);
    EXPECT_FALSE(r.s.control("Picture1").visible);
    r.s.scrap_click();
    EXPECT_TRUE(r.project.state.extract.scrapped);
}

TEST(WorkbenchSession, ShadeSamplingClassifiesTheMaskAndPaintingUndoes) {
    SessionRun r;
    r.project.state.settings.do_highlight = true;
    ASSERT_TRUE(r.load());
    r.s.crop_mouse_down(Button::Right, 0, 0);
    r.midline();
    r.s.init_fit_click();  // Continue: straight into sampling
    EXPECT_TRUE(r.s.sampling_mode());
    EXPECT_TRUE(r.s.control("PicSampleContainer").visible);
    EXPECT_FALSE(r.s.control("CmdSampleFinish").enabled);
    EXPECT_EQ(r.prompt_now(), prompt::sample);
    // Dark strokes on a spot, light strokes on the body, erase strokes on the grass.
    r.s.picture_mouse_down(Button::Left, 180, kAxisY - 25);
    r.s.picture_mouse_up(Button::Left, 180, kAxisY - 25);
    r.s.select_option("OptSample(2)");
    for (int x = 200; x < 260; x += 5) r.s.picture_mouse_move(Button::Left, x, kAxisY - 40);
    r.s.picture_mouse_up(Button::Left, 260, kAxisY - 40);
    r.s.select_option("OptSample(3)");
    r.s.picture_mouse_down(Button::Left, 50, 50);
    r.s.picture_mouse_up(Button::Left, 50, 50);
    EXPECT_TRUE(r.s.control("CmdSampleFinish").enabled);
    EXPECT_EQ(r.s.samples().dark_count, 9);
    EXPECT_LT(r.s.means().dark[0], 80);
    EXPECT_GT(r.s.means().light[0], 150);

    r.s.sample_finish_click();
    EXPECT_EQ(r.prompt_now(), prompt::edges);  // both edge counts below 3
    r.edges();
    r.s.init_fit_click();
    EXPECT_EQ(r.prompt_now(), prompt::fit);  // P4 stays with shade sampling
    r.s.fit_click();
    r.s.extract_click();
    EXPECT_EQ(r.s.class_count(), 2);
    // The classification drew the sampling band on the photo just before the samples
    // were read; the extract is still the one of the photo alone, as a second Extract
    // (no classification, no band) gives it.
    const Extract first = r.project.state.extract;
    r.s.extract_click();
    EXPECT_TRUE(first.values == r.project.state.extract.values);
    EXPECT_TRUE(first.mask == r.project.state.extract.mask);
    EXPECT_TRUE(r.s.control("CmdToggleMask").visible);
    const QImage& mask = r.s.class_mask();
    int dark = 0, light = 0;
    for (int x = 150; x < 800; ++x) {
        dark += workbench::same_rgb(mask.pixel(x, kAxisY - 25), workbench::colour::dark_class);
        light += workbench::same_rgb(mask.pixel(x, kAxisY + 40), workbench::colour::light_class);
    }
    EXPECT_GT(dark, 50);
    EXPECT_GT(light, 400);

    r.s.toggle_mask_click();
    EXPECT_EQ(r.prompt_now(), prompt::mask_shown);
    EXPECT_TRUE(r.s.control("PicDiscrim").visible);
    const QImage before = r.s.class_mask().copy();
    // A closed dark ring filled from inside.
    for (int k = 0; k <= 10; ++k) {
        r.s.mask_mouse_down(Button::Right, 400, 150);
    }
    r.s.mask_mouse_move(Button::Right, 420, 150);
    r.s.mask_mouse_move(Button::Right, 420, 170);
    r.s.mask_mouse_move(Button::Right, 400, 170);
    r.s.mask_mouse_move(Button::Right, 400, 150);
    r.s.mask_mouse_down(Button::Left, 410, 160);
    EXPECT_TRUE(workbench::same_rgb(r.s.class_mask().pixel(410, 160), workbench::colour::dark_class));
    EXPECT_FALSE(workbench::same_rgb(r.s.class_mask().pixel(430, 160), workbench::colour::dark_class));
    r.s.undo_click();
    EXPECT_FALSE(workbench::same_rgb(r.s.class_mask().pixel(410, 160), workbench::colour::dark_class));
    EXPECT_TRUE(workbench::same_rgb(r.s.class_mask().pixel(420, 160), workbench::colour::dark_class));
    r.s.undo_click();  // the same snapshot again
    EXPECT_TRUE(workbench::same_rgb(r.s.class_mask().pixel(420, 160), workbench::colour::dark_class));
    EXPECT_NE(r.s.class_mask(), before);

    // Paint a highlight out on the photo; the next extract masks it.
    r.s.toggle_mask_click();
    r.s.paint_click(true);
    EXPECT_EQ(r.prompt_now(), prompt::paint);
    EXPECT_TRUE(r.s.brush_cursor());
    r.s.picture_mouse_down(Button::Left, 500, kAxisY);  // erase colour, large brush
    EXPECT_TRUE(workbench::same_rgb(r.s.photo().persistent().pixel(500, kAxisY), workbench::colour::highlight));
    r.s.picture_mouse_down(Button::Right, 500, kAxisY);  // rubbed out again
    EXPECT_FALSE(workbench::same_rgb(r.s.photo().persistent().pixel(500, kAxisY), workbench::colour::highlight));
    r.s.undo_click();
    EXPECT_TRUE(workbench::same_rgb(r.s.photo().persistent().pixel(500, kAxisY), workbench::colour::highlight));
    r.s.sample_click();
    EXPECT_FALSE(r.s.control("cmdOK").visible);  // Sample hides OK until the next Extract
    r.s.sample_finish_click();
    EXPECT_FALSE(r.s.control("cmdOK").visible);
    r.s.extract_click();
    EXPECT_TRUE(r.s.control("cmdOK").visible);
    r.s.ok_click();
    ASSERT_EQ(r.written.size(), 1u);
    EXPECT_GT(r.written[0].pcb, 0);
}

}  // namespace
}  // namespace tavrin::testing
