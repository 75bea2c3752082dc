#include "sample_marks.h"

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include "workbench/core/workbench_session.h"

namespace tavrin::sample {

namespace {

// The animal's outline: the same picture drawn with a flat magenta body and no marks,
// so the body is told from the ground exactly.
std::vector<QPointF> silhouette_of(const AnimalPattern& pattern, const PhotoPose& pose) {
    AnimalPattern flat = pattern;
    flat.body = QColor(255, 0, 255);
    flat.marks.clear();
    const QImage img = render_photo(flat, pose);
    std::vector<QPointF> pixels;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qGreen(c) < 60 && qRed(c) > 110 && qBlue(c) > 110) pixels.emplace_back(x, y);
        }
    return pixels;
}

}  // namespace

// Slices across the outline's long axis give the two edges and the middle between
// them; the head is the wider end.
OperatorMarks operator_marks(const AnimalPattern& pattern, const PhotoPose& pose) {
    const std::vector<QPointF> pixels = silhouette_of(pattern, pose);
    OperatorMarks m;
    if (pixels.empty()) return m;
    QPointF mean(0, 0);
    for (const QPointF& p : pixels) mean += p;
    mean /= double(pixels.size());
    double sxx = 0, sxy = 0, syy = 0;
    for (const QPointF& p : pixels) {
        const QPointF d = p - mean;
        sxx += d.x() * d.x(), sxy += d.x() * d.y(), syy += d.y() * d.y();
    }
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    QPointF axis(std::cos(angle), std::sin(angle));
    constexpr int kSlices = 40;
    double lo = 1e9, hi = -1e9;
    for (const QPointF& p : pixels) {
        const double t = QPointF::dotProduct(p - mean, axis);
        lo = std::min(lo, t), hi = std::max(hi, t);
    }
    struct Slice {
        double a = 1e9, b = -1e9;
    };
    std::vector<Slice> slices(kSlices);
    const QPointF across(-axis.y(), axis.x());
    for (const QPointF& p : pixels) {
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

void mark_fit_and_extract(workbench::WorkbenchSession& s, const OperatorMarks& marks, int photo_height) {
    using workbench::Button;
    s.crop_mouse_down(Button::Right, 0, 0);
    // The right-click crop shows the photograph's height over the whole box.
    const double f = kMarkingBox.height() / double(photo_height);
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
}

}  // namespace tavrin::sample
