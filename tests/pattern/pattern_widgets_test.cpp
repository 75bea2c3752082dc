/*
 * These tests build a bare widget tree whose object names match the main window's pattern
 * controls, wrap it in PatternWidgets, and drive a real PatternWindow through Qt mouse clicks and
 * scroll-bar changes. The fixture fills the shared state, builds the window on the fake spot stage
 * and record, connects the handlers, shows the root and calls show_extract. Each test therefore
 * starts with the spot tools already open at depth 10. The tests check that what the logic sets
 * reaches the Qt controls and that Qt input reaches the handlers in picture coordinates. The last
 * test uses no fixture: it installs the window through install_pattern_window and calls the
 * handover slots directly.
 */
#include "pattern/window/pattern_widgets.h"

#include <gtest/gtest.h>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include "pattern/seed_triangles.h"
#include "pattern/window/pattern_window_on_form.h"
#include "pattern/window/picture_layer.h"
#include "pattern/window_logic/pattern_handovers.h"
#include "pattern/window_logic/pattern_pictures.h"
#include "pattern_window_fakes.h"
#include "support/qt_test_app.h"

namespace tavrin {
namespace {

// The main window's pattern controls, named as the main window names them.
std::unique_ptr<QWidget> pattern_controls() {
    // Qt needs an application object before any widget is made, so this runs first on every call.
    tavrin::testing::qt_test_app();
    auto root = std::make_unique<QWidget>();
    // The lambda only names the widget. Each constructor below gets root.get() as parent, so root
    // owns every control and findChild can reach each one by name.
    auto add = [&](QWidget* w, const char* name) { w->setObjectName(name); };
    int left = 0;
    // Five picture frames are laid 310 pixels apart so none overlaps another. The one-pixel sunken
    // panel is why the extract layer's origin is expected at (1, 1).
    for (const char* n : {"picExtract", "picProcess", "picShapes", "picDilate_top", "picDilate_bot"}) {
        auto* f = new QFrame(root.get());
        f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        f->setLineWidth(1);
        f->setGeometry(left, 0, 300, 300);
        left += 310;
        add(f, n);
    }
    for (const char* n : {"hscAvgDepth", "hscLimitSpots", "hscFilter"}) add(new QScrollBar(Qt::Horizontal, root.get()), n);
    for (const char* n : {"cmdToggleSpots", "cmdSeed", "cmdSaveExtract", "cmdStart"}) add(new QPushButton(root.get()), n);
    for (const char* n : {"txtDist", "txtDet"}) add(new QLineEdit(root.get()), n);
    for (const char* n : {"lblExtract", "lblPic2", "lblPic3", "lblNumberSpots", "lblNumberSeeds", "lblFilter"})
        add(new QLabel(root.get()), n);
    // The caption starts as "Hide spots", so a later "Hide" shows that the logic rewrote it.
    qobject_cast<QPushButton*>(root->findChild<QWidget*>("cmdToggleSpots"))->setText("Hide spots");
    root->resize(1600, 400);
    return root;
}

// The fixture's members are declared so that logic is destroyed first, before the view, stage,
// record and ui it was built on.
class PatternWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        root = pattern_controls();
        view = std::make_unique<PatternWidgets>(root.get());
        state = std::make_unique<SharedState>();
        // The trailing slash matters because the window joins file names onto this folder by plain
        // concatenation.
        state->folders.data_folder = temp.path() + "/";
        state->border_width = 12;
        // A non-empty spot letter makes show_extract open the spot tools instead of saving the
        // extract at once.
        state->algy_letters.compnew_spot = "S";
        Settings& s = state->settings;
        s.pattern = "white_stripe";
        s.cell_type = "lateral";
        // With four spots to show and five fake spots, four are counted and the limit bar's
        // maximum is 5.
        s.show_n_spots = 4;
        s.avg_depth_default = 10;
        s.dilate_proportion = 0.3f;
        s.library_name = "compnew/";
        for (int r = 1; r <= kGridSize; ++r)
            for (int c = 1; c <= kGridSize; ++c) {
                state->extract.values(r, c) = 100 + 80 * std::sin(r * 0.3 + c * 0.1);
                // The red channel is the row number, so the on-screen pixel at row 60 must be red
                // 60.
                state->extract.rgb[0](r, c) = r % 256;
            }
        stage = std::make_shared<testing::FakeSpotStage>();
        // The tests read the second, third and fourth fields of each spot as row, column and type,
        // so spot 1 sits at row 40, column 40 with type 1.
        stage->spots = {{9, 40, 40, 1, 0}, {8, 40, 150, 3, 0}, {7, 150, 40, 2, 0}, {6, 150, 150, 1, 0},
                        {5, 100, 100, 1, 0}};
        PatternWindowLinks links;
        // The lambda captures this, so the record must outlive logic; the member order above keeps
        // that true.
        links.record = [this] { return &record; };
        links.spot_stage = stage;
        logic = std::make_unique<PatternWindow>(*state, testing::workspace(), ui, *view, links);
        // The handlers can only be connected once the logic exists, so this call comes after the
        // window is built.
        view->connect_handlers(*logic);
        root->show();
        // This runs the fake stage once at the default depth 10 and draws the first four spots.
        logic->show_extract();
    }

    QWidget* box(const char* name) { return root->findChild<QWidget*>(name); }
    template <class W>
    W* control(const char* name) {
        return qobject_cast<W*>(box(name));
    }
    // The layer origin is added so that at is given in picture coordinates, inside the frame, the
    // same way the handlers receive it.
    void click(const char* name, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at) {
        QTest::mouseClick(box(name), button, mods, view->layer(name).origin() + at);
    }

    QTemporaryDir temp;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<PatternWidgets> view;
    std::unique_ptr<SharedState> state;
    std::shared_ptr<testing::FakeSpotStage> stage;
    testing::FakeRecord record;
    testing::EventUiPort ui;
    std::unique_ptr<PatternWindow> logic;
};

TEST_F(PatternWidgetsTest, ControlsShowWhatTheLogicSets) {
    EXPECT_EQ(control<QLabel>("lblNumberSpots")->text(), "# spots = 4");
    EXPECT_EQ(control<QPushButton>("cmdToggleSpots")->text(), "Hide");
    EXPECT_FALSE(box("cmdSaveExtract")->isVisible());
    EXPECT_TRUE(box("cmdSeed")->isVisible());
    auto* limit = control<QScrollBar>("hscLimitSpots");
    // The maximum follows the spot count (5) and the value follows show_n_spots (4).
    EXPECT_EQ(limit->maximum(), 5);
    EXPECT_EQ(limit->value(), 4);
    EXPECT_EQ(control<QScrollBar>("hscAvgDepth")->value(), 10);
    EXPECT_EQ(view->layer("picExtract").circles().size(), 4u);

    // The persistent image sits with its pixel (1, 1) at picture coordinate 1 and shows
    // on screen with the circles over it.
    PictureLayer& extract = view->layer("picExtract");
    EXPECT_EQ(extract.origin(), QPoint(1, 1));  // inside the one-pixel frame
    // grab() renders the widget as it appears on screen, so the check covers the image and the
    // circles drawn over it together.
    const QImage shot = box("picExtract")->grab().toImage();
    // QPoint takes x then y, so (30, 60) is column 30, row 60.
    const QPoint cell_60_30 = extract.origin() + QPoint(30, 60);  // row 60, column 30
    EXPECT_EQ(QColor(shot.pixel(cell_60_30)), QColor(60, 0, 0));
    const QPoint on_circle = extract.origin() + QPoint(40 + 4, 40);  // spot 1, radius 4, red
    EXPECT_EQ(QColor(shot.pixel(on_circle)), QColor(255, 0, 0));
}

TEST_F(PatternWidgetsTest, ClicksReachTheHandlersInPictureCoordinates) {
    // A shift-click adds a type 3 spot right after the four counted ones, at index 5. The spot
    // count rises from 5 to 6, which raises the bar's maximum to 6.
    click("picExtract", Qt::LeftButton, Qt::ShiftModifier, QPoint(60, 70));
    ASSERT_EQ(logic->counted_spots(), 5);
    EXPECT_EQ(state->spot_table[5].col, 60);
    EXPECT_EQ(state->spot_table[5].row, 70);
    EXPECT_EQ(state->spot_table[5].type, 3);
    EXPECT_EQ(control<QScrollBar>("hscLimitSpots")->maximum(), 6);
    EXPECT_EQ(control<QLabel>("lblNumberSpots")->text(), "# spots = 5");

    // A right click removes the nearest counted spot, here spot 1 at row 40, column 40.
    click("picExtract", Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(logic->counted_spots(), 4);

    QTest::mouseClick(control<QPushButton>("cmdSeed"), Qt::LeftButton);
    EXPECT_TRUE(box("cmdSaveExtract")->isVisible());
    // Removing spot 1 moved the old spot 2 (row 40, column 150) up to index 1, so this click at x
    // 150, y 40 lands on it.
    click("picProcess", Qt::RightButton, Qt::NoModifier, QPoint(150, 40));  // now spot 1
    EXPECT_EQ(state->spot_table[1].excluded, kSeedExcluded);
}

TEST_F(PatternWidgetsTest, ScrollBarsAndButtonsRunTheirHandlers) {
    // setValue emits the same change signal that a drag of the bar does, so the handler runs.
    control<QScrollBar>("hscLimitSpots")->setValue(2);  // as the operator's click on the bar
    EXPECT_EQ(logic->counted_spots(), 2);
    EXPECT_EQ(view->layer("picExtract").circles().size(), 2u);

    QTest::mouseClick(control<QPushButton>("cmdToggleSpots"), Qt::LeftButton);
    EXPECT_EQ(control<QPushButton>("cmdToggleSpots")->text(), "Show");
    EXPECT_TRUE(view->layer("picExtract").circles().empty());

    control<QScrollBar>("hscAvgDepth")->setValue(25);
    // Depth 10 comes from show_extract in SetUp and depth 25 comes from the bar.
    EXPECT_EQ(stage->depths, (std::vector<int>{10, 25}));
}

TEST(PatternWindowOnForm, TheHandoverSlotsRunTheWindowOnTheForm) {
    const std::unique_ptr<QWidget> root = pattern_controls();
    SharedState state;
    state.settings.pattern = "none";
    state.settings.cell_type = "lateral";
    state.folders.data_folder = "/nonexistent/";
    // The mask value -1 marks cell (1, 1) as an edge cell, so its neighbour (1, 2) gets distance
    // 1.
    state.extract.mask(1, 1) = -1;
    state.extract.rgb[2].fill(200);
    testing::FakeRecord record;
    testing::EventUiPort ui;
    PatternWindowLinks links;
    links.record = [&] { return &record; };
    ModeHandovers handovers;
    // install_pattern_window fills the handover slots, so calling them below runs the window on
    // the form.
    const auto form = install_pattern_window(root.get(), state, testing::workspace(), ui, handovers, links, {});
    handovers.edge_distance_map();
    EXPECT_EQ(state.distance_map(1, 2), 1.0f);  // next to the masked edge cell
    handovers.show_extract();
    // QImage pixels count from 0, so pixel (0, 0) is cell (1, 1). Its blue channel is the 200 put
    // into rgb[2].
    EXPECT_EQ(QColor(form->widgets().layer("picExtract").image().pixel(0, 0)), QColor(0, 0, 200));
    EXPECT_EQ(record.stored, std::vector<QString>{"P"});  // nothing to edit: saved at once

}

}  // namespace
}  // namespace tavrin
