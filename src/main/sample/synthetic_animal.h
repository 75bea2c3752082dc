#pragma once
// Synthetic photographs of patterned animals for the sample project: each animal has
// its own pattern of dark stripes (seen from the side) or dots (seen from above),
// drawn on a bent, tapering body; each photograph of it changes pose, size,
// lighting and background, so that the same animal can be recognised across photos.
#include <QColor>
#include <QImage>
#include <cstdint>
#include <vector>

namespace tavrin::sample {

enum class PatternKind { Stripes, Dots };

struct BodyMark {
    double u = 0;      // along the body, 0 (head) to 1 (tail)
    double v = 0;      // across the body, -1 to 1
    double size = 0;   // dot radius or stripe half-width, in body half-widths
    double tilt = 0;   // stripe slant: change of u from one edge to the other
};

struct AnimalPattern {
    PatternKind kind = PatternKind::Dots;
    QColor body;
    QColor mark;
    std::vector<BodyMark> marks;
};

// The animal's own pattern, fixed by its seed.
AnimalPattern make_pattern(PatternKind kind, std::uint32_t animal_seed);

struct PhotoPose {
    double angle_deg = 0;  // direction of the body axis in the picture
    double length = 0;     // body length in pixels
    double bend = 0;       // sideways bend of the axis, in body lengths
    double brightness = 1;
    std::uint32_t scene_seed = 0;  // background and noise
};

// A pose that varies with the photo number but stays recognisable.
PhotoPose pose_for_photo(std::uint32_t animal_seed, int photo_number, int image_width);

QImage render_photo(const AnimalPattern& pattern, const PhotoPose& pose, int width = 800, int height = 600);

}  // namespace tavrin::sample
