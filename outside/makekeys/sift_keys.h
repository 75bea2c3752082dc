#pragma once
// SIFT key points of a grey image, found with VLFeat.
#include <array>
#include <vector>
#include "gray_image.h"

namespace tavrin::makekeys {

inline constexpr int kDescriptorLength = 128;

struct SiftKey {
    double row = 0;          // y, pixels from the top edge (0 = first row's centre)
    double col = 0;          // x, pixels from the left edge
    double scale = 0;        // Gaussian scale (sigma) in pixels
    double orientation = 0;  // radians
    std::array<int, kDescriptorLength> descriptor{};  // 0..255
};

struct SiftOptions {
    int levels_per_octave = 3;
    int first_octave = 0;        // -1 would double the image first (slower, more keys)
    double peak_threshold = 2.5; // on 0..255 pixel values
    // Ratio of principal curvatures a key point may have. Striped coats are edges
    // almost everywhere, and the usual 10 throws away most of what they hold: their
    // key points sit on bending stripes. At 30 a striped extract keeps about 340 key
    // points (100 at 10), three to five times as many of them found again in another
    // sighting, while a spotted one keeps about 125.
    double edge_threshold = 30;
};

std::vector<SiftKey> find_sift_keys(const GrayImage& image, const SiftOptions& options = {});

}  // namespace tavrin::makekeys
