/*
 * Draws reproducible synthetic photographs of patterned animals. make_pattern fixes an animal's
 * marks from its seed alone, and pose_for_photo varies angle, length, bend and brightness per
 * photo. render_photo paints background, shadow, shaded body, clipped marks, an eye and pixel
 * noise, placing every shape through BodyGeometry, which maps u (head 0 to tail 1) and v (edge -1
 * to 1) to picture points so marks follow the bend and taper.
 */
#include "synthetic_animal.h"
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QtMath>
#include <random>
#include "shared/helpers/random_draws.h"

namespace tavrin::sample {

namespace {

// Half-width of the body along its length: a rounded head, a full trunk, a tapering tail.
double half_width_profile(double u) {
    // The head rises along a quarter sine from 0.55 at u = 0 to 1.0 at u = 0.12; the tail falls
    // linearly from 1.0 at u = 0.6 to 0.08 at u = 1 (u = 0.8 gives 0.54).
    if (u < 0.12) return 0.55 + 0.45 * std::sin(u / 0.12 * M_PI / 2);
    if (u < 0.6) return 1.0;
    return std::max(0.08, 1.0 - (u - 0.6) / 0.4 * 0.92);
}

// half_width_ is 11% of the body length, so a 500-pixel body reaches 55 pixels from axis to edge
// along the trunk.
class BodyGeometry {
public:
    BodyGeometry(const PhotoPose& pose, QPointF centre)
        : pose_(pose), centre_(centre), half_width_(pose.length * 0.11) {}

    // The picture point of body position (u, v).
    QPointF at(double u, double v) const {
        const double a = qDegreesToRadians(pose_.angle_deg);
        const QPointF axis(std::cos(a), std::sin(a));
        const QPointF normal(-axis.y(), axis.x());
        const double along = (u - 0.5) * pose_.length;
        // A parabolic bend of the axis; the normal follows its slope.
        const double side = pose_.bend * pose_.length * (4 * (u - 0.5) * (u - 0.5) - 1);
        // slope is the derivative of side along the axis, so subtracting axis times slope keeps n
        // perpendicular to the bent axis; side is zero at both ends and -bend times length at
        // mid-body.
        const double slope = pose_.bend * 8 * (u - 0.5);
        QPointF n = normal - axis * slope;
        n /= std::hypot(n.x(), n.y());
        return centre_ + axis * along + normal * side + n * (v * half_width_ * half_width_profile(u));
    }
    double half_width() const { return half_width_; }

private:
    PhotoPose pose_;
    QPointF centre_;
    double half_width_;
};

// Walks the v = -1 edge head to tail and the v = +1 edge back, 81 samples each, giving the closed
// shape used for shadow, body and clipping.
QPainterPath outline(const BodyGeometry& g) {
    QPolygonF poly;
    const int n = 80;
    for (int i = 0; i <= n; ++i) poly << g.at(double(i) / n, -1);
    for (int i = n; i >= 0; --i) poly << g.at(double(i) / n, 1);
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

// Every number is drawn in a statement of its own, in the order the sample's stored
// figures were measured with.
void draw_background(QPainter& p, int w, int h, std::mt19937& rng, double brightness) {
    // These are the first draws of the scene stream, so adding or moving one shifts the jitter and
    // noise that render_photo later draws from the same generator.
    const int blue = draw_whole(rng, 70, 110);
    const int green = draw_whole(rng, 70, 110);
    const int red = draw_whole(rng, 70, 110);
    const QColor ground(int(red * brightness), int((green + 20) * brightness), int(blue * 0.6 * brightness));
    p.fillRect(0, 0, w, h, ground);
    for (int i = 0; i < 260; ++i) {
        const double s = draw_between(rng, -30, 30);
        QColor c(std::clamp(int(ground.red() + s), 0, 255), std::clamp(int(ground.green() + s * 1.2), 0, 255),
                 std::clamp(int(ground.blue() + s * 0.5), 0, 255), 150);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const double rad = draw_between(rng, 4, 40);
        const double y = draw_between(rng, 0, h);
        const double x = draw_between(rng, 0, w);
        p.drawEllipse(QPointF(x, y), rad, rad * 0.6);
    }
}

QColor scaled(const QColor& c, double f) {
    return QColor(std::clamp(int(c.red() * f), 0, 255), std::clamp(int(c.green() * f), 0, 255),
                  std::clamp(int(c.blue() * f), 0, 255));
}

}  // namespace

AnimalPattern make_pattern(PatternKind kind, std::uint32_t animal_seed) {
    // This stream depends only on the animal seed, so every photo of one animal carries the same
    // marks.
    std::mt19937 rng(animal_seed * 2654435761u + 17u);
    AnimalPattern a;
    a.kind = kind;
    a.body = kind == PatternKind::Stripes ? QColor(226, 196, 120) : QColor(236, 170, 60);
    a.mark = QColor(30, 24, 20);
    if (kind == PatternKind::Stripes) {
        // Stripes start near u = 0.1 and are spaced by 0.05 plus a scaled unit draw until u
        // reaches 0.9; size acts as a half-width measured in u.
        double u = 0.1 + 0.04 * draw_unit(rng);
        while (u < 0.9) {
            const double size = 0.007 + 0.014 * draw_unit(rng);
            const double tilt = (draw_unit(rng) - 0.5) * 0.12;
            a.marks.push_back({u, 0, size, tilt});
            u += 0.05 + 0.05 * draw_unit(rng);
        }
    } else {
        // Dots lie between u = 0.15 and 0.8 and v = -0.8 and 0.8; render_photo multiplies their
        // size by the local half-width.
        const int count = 14 + int(draw_unit(rng) * 12);
        for (int i = 0; i < count; ++i) {
            const double u = 0.15 + 0.65 * draw_unit(rng);
            const double v = -0.8 + 1.6 * draw_unit(rng);
            const double size = 0.08 + 0.14 * draw_unit(rng);
            a.marks.push_back({u, v, size, 0});
        }
    }
    return a;
}

PhotoPose pose_for_photo(std::uint32_t animal_seed, int photo_number, int image_width) {
    // Mixing in the photo number gives each photo of an animal its own pose, and scene_seed
    // differs between those photos by the photo number.
    std::mt19937 rng(animal_seed * 7919u + std::uint32_t(photo_number) * 104729u + 3u);
    PhotoPose pose;
    pose.angle_deg = -25 + 50 * draw_unit(rng);
    // With the default width 800 and a unit draw of 0.5, length is 800 × 0.69 = 552 pixels.
    pose.length = image_width * (0.62 + 0.14 * draw_unit(rng));
    pose.bend = (draw_unit(rng) - 0.5) * 0.12;
    pose.brightness = 0.85 + 0.3 * draw_unit(rng);
    pose.scene_seed = animal_seed * 31u + std::uint32_t(photo_number);
    return pose;
}

QImage render_photo(const AnimalPattern& a, const PhotoPose& pose, int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Background, centre jitter and noise all draw from this generator in that order, so one scene
    // seed reproduces the whole picture.
    std::mt19937 rng(pose.scene_seed);
    draw_background(p, width, height, rng, pose.brightness);

    const double jitter_y = draw_between(rng, -0.05, 0.05);
    const double jitter_x = draw_between(rng, -0.05, 0.05);
    const BodyGeometry g(pose, QPointF(width * (0.5 + jitter_x), height * (0.5 + jitter_y)));
    const QPainterPath body = outline(g);

    // Shadow, body, then the marks clipped to the body.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // Shadow is the outline shifted 6 right and 8 down at alpha 70, painted first so the body
    // covers most of it.
    p.drawPath(body.translated(6, 8));
    QRadialGradient light(g.at(0.4, -0.4), pose.length * 0.6);
    light.setColorAt(0, scaled(a.body, pose.brightness * 1.1));
    light.setColorAt(1, scaled(a.body, pose.brightness * 0.7));
    p.setBrush(light);
    p.drawPath(body);

    p.save();
    // Clipping lets stripes run from v = -1.1 to 1.1, past both edges, and still end on the
    // outline; restore drops the clip before the eye.
    p.setClipPath(body);
    p.setBrush(scaled(a.mark, pose.brightness));
    for (const BodyMark& m : a.marks) {
        if (a.kind == PatternKind::Stripes) {
            QPolygonF stripe;
            const int n = 12;
            for (int i = 0; i <= n; ++i) {
                const double v = -1.1 + 2.2 * i / n;
                stripe << g.at(m.u + m.tilt * v - m.size, v);
            }
            for (int i = n; i >= 0; --i) {
                const double v = -1.1 + 2.2 * i / n;
                stripe << g.at(m.u + m.tilt * v + m.size, v);
            }
            p.drawPolygon(stripe);
        } else {
            const QPointF c = g.at(m.u, m.v);
            // A dot of size 0.1 at u = 0.8 with a 55-pixel half-width gets radius 0.1 × 55 × 0.54
            // ≈ 3 pixels.
            const double r = m.size * g.half_width() * half_width_profile(m.u);
            p.drawEllipse(c, r, r * 0.85);
        }
    }
    p.restore();

    // Eye on the head, so the head end is visible.
    p.setBrush(QColor(10, 10, 10));
    p.drawEllipse(g.at(0.04, -0.35), pose.length * 0.008, pose.length * 0.008);
    // The painter ends before pixels are edited through scanLine.
    p.end();

    // Sensor noise.
    NormalDraws noise(0, 4);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // One value is added to all three channels, shifting brightness but not hue.
            const int d = int(noise(rng));
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
    return img;
}

}  // namespace tavrin::sample
