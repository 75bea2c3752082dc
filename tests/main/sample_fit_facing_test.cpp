// The sample project's animals marked as an operator marks them (midline from the tail
// tip to the snout, as its settings with `tailbase` off ask, and a few points on each
// edge) and taken through the extraction
// window's Continue, Initial Fit, Fit and Extract: the fitted model keeps the marked
// side toward the camera, so the extract shows the animal.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include "main/sample/synthetic_animal.h"
#include "support/scripted_ui_port.h"
#include "support/source_tree.h"
#include "workbench/core/workbench_session.h"

namespace tavrin::testing {
namespace {

using workbench::Button;

// The animal's outline in a photograph: the same picture drawn with a flat magenta
// body and no marks, so the body is told from the ground exactly.
struct Silhouette {
    std::vector<QPointF> pixels;
};

Silhouette silhouette_of(const sample::AnimalPattern& pattern, const sample::PhotoPose& pose) {
    sample::AnimalPattern flat = pattern;
    flat.body = QColor(255, 0, 255);
    flat.marks.clear();
    const QImage img = sample::render_photo(flat, pose);
    Silhouette s;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qGreen(c) < 60 && qRed(c) > 110 && qBlue(c) > 110) s.pixels.emplace_back(x, y);
        }
    return s;
}

// Marks read off the silhouette: slices across its long axis give the two edges and
// the middle between them; the head is the wider end.
struct OperatorMarks {
    std::vector<QPointF> midline;  // tail base first
    std::vector<QPointF> left, right;
};

OperatorMarks marks_of(const Silhouette& s) {
    QPointF mean(0, 0);
    for (const QPointF& p : s.pixels) mean += p;
    mean /= double(s.pixels.size());
    double sxx = 0, sxy = 0, syy = 0;
    for (const QPointF& p : s.pixels) {
        const QPointF d = p - mean;
        sxx += d.x() * d.x(), sxy += d.x() * d.y(), syy += d.y() * d.y();
    }
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    QPointF axis(std::cos(angle), std::sin(angle));
    constexpr int kSlices = 40;
    double lo = 1e9, hi = -1e9;
    for (const QPointF& p : s.pixels) {
        const double t = QPointF::dotProduct(p - mean, axis);
        lo = std::min(lo, t), hi = std::max(hi, t);
    }
    struct Slice {
        double a = 1e9, b = -1e9;
    };
    std::vector<Slice> slices(kSlices);
    const QPointF across(-axis.y(), axis.x());
    for (const QPointF& p : s.pixels) {
        const QPointF d = p - mean;
        const int k = std::clamp(int((QPointF::dotProduct(d, axis) - lo) / (hi - lo) * kSlices), 0, kSlices - 1);
        const double v = QPointF::dotProduct(d, across);
        slices[k].a = std::min(slices[k].a, v), slices[k].b = std::max(slices[k].b, v);
    }
    auto width = [&](int k) { return slices[k].b - slices[k].a; };
    // Head first: the head is round, the tail runs out thin.
    const bool head_at_lo = width(2) > width(kSlices - 3);
    auto at = [&](double f, double side) {  // f: 0 at the snout, 1 at the tail tip
        const int k = std::clamp(int(std::lround((head_at_lo ? f : 1 - f) * (kSlices - 1))), 0, kSlices - 1);
        const double t = lo + (k + 0.5) * (hi - lo) / kSlices;
        const double v = 0.5 * (slices[k].a + slices[k].b) + side * 0.5 * width(k);
        return mean + t * axis + v * across;
    };
    OperatorMarks m;
    for (double f : {0.97, 0.84, 0.7, 0.56, 0.42, 0.28, 0.14, 0.02}) m.midline.push_back(at(f, 0));
    // The animal's left: left of the tail-to-nose direction on the screen.
    const QPointF d = m.midline.back() - m.midline.front();
    const QPointF left_dir(d.y(), -d.x());
    const double sign = QPointF::dotProduct(at(0.4, 1) - at(0.4, 0), left_dir) > 0 ? 1 : -1;
    for (double f : {0.2, 0.35, 0.5, 0.65}) {
        m.left.push_back(at(f, sign * 0.96));
        m.right.push_back(at(f, -sign * 0.96));
    }
    return m;
}

struct SampleSighting {
    sample::PatternKind kind;
    std::uint32_t seed;
    int photo;
};

TEST(SampleProjectFit, MarkedAnimalsFaceTheCameraInTheirExtracts) {
    QTemporaryDir dir;
    const QString data = dir.path() + "/";
    QDir().mkpath(data + "newpic");
    const auto model = source_tree_file("data/sample/quadruped_body_model.txt");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(model.string()), data + "quadruped_body_model.txt"));

    SharedState state;
    state.folders.data_folder = data;
    state.folders.newpics_folder = data + "newpic/";
    Settings& set = state.settings;
    set.model_fname = "quadruped_body_model.txt";
    set.cell_type = "lateral";
    ModelSettings& ms = set.model_settings;
    ms.accumulate = 1, ms.core_rows = 64, ms.core_cols = 32, ms.oversampling = 2;
    ms.scale_special = 1, ms.scale_mid = 1, ms.scale_overspill = 0.5, ms.scale_mag = 1, ms.scale_edge = 1;
    ms.scale_stiff = 1, ms.scale_twist = 0.5, ms.scale_thin = 0.5, ms.min_stiffness = 0.1;

    // Both patterns of the sample project, four animals each, three photographs each.
    std::vector<SampleSighting> sightings;
    for (int aspect = 0; aspect < 2; ++aspect)
        for (std::uint32_t animal = 1; animal <= 4; ++animal)
            for (int photo = 1; photo <= 3; ++photo)
                sightings.push_back({aspect == 0 ? sample::PatternKind::Stripes : sample::PatternKind::Dots,
                                     std::uint32_t(aspect * 1000) + animal, photo});
    int facing_away = 0;
    for (const SampleSighting& sg : sightings) {
        const auto pattern = sample::make_pattern(sg.kind, sg.seed);
        const auto pose = sample::pose_for_photo(sg.seed, sg.photo, 800);
        const QImage photo = sample::render_photo(pattern, pose);
        ASSERT_TRUE(photo.save(data + "newpic/p.jpg", "JPG", 92));
        const OperatorMarks marks = marks_of(silhouette_of(pattern, pose));

        ScriptedUiPort ui;
        workbench::WorkbenchSession s(state, ui);
        ImageRecord rec;
        rec.cell = "p_FL";
        rec.photo = "p";
        const QSize box(960, 640);
        ASSERT_TRUE(s.load(rec, box, {}));
        s.crop_mouse_down(Button::Right, 0, 0);
        // The right-click crop shows the photograph's height over the whole box.
        const double f = box.height() / double(photo.height());
        auto click = [&](QPointF p) { s.picture_mouse_up(Button::Left, p.x() * f, p.y() * f); };
        for (const QPointF& p : marks.midline) click(p);
        s.init_fit_click();  // Continue
        s.select_option("OptionBot");
        for (const QPointF& p : marks.left) click(p);
        s.select_option("OptionTop");
        for (const QPointF& p : marks.right) click(p);
        s.init_fit_click();  // Initial Fit
        s.fit_click();
        s.extract_click();
        int open = 0;
        for (int a = 1; a <= 64; ++a)
            for (int b = 1; b <= 128; ++b) open += state.extract.mask(a, b) == 0;
        const bool away = open < 64 * 128 / 2;
        facing_away += away;
        EXPECT_FALSE(away) << "animal " << sg.seed << " photo " << sg.photo << ": " << open << " cells open";
    }
    EXPECT_EQ(facing_away, 0);
}

}  // namespace
}  // namespace tavrin::testing
