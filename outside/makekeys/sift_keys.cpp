/*
 * Runs VLFeat's SIFT filter over a GrayImage one octave at a time and collects every detected key
 * point as SiftKey records. Each key point may get several orientations from VLFeat, and each
 * orientation becomes a separate SiftKey with its own descriptor, scaled from floats to whole
 * numbers.
 */
#include "sift_keys.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <vl/sift.h>
}

namespace tavrin::makekeys {

std::vector<SiftKey> find_sift_keys(const GrayImage& image, const SiftOptions& options) {
    std::vector<SiftKey> keys;
    if (image.width < 8 || image.height < 8) return keys;  // too small for one octave
    // The unique_ptr frees the filter through vl_sift_delete on every return path; -1 octaves lets
    // VLFeat take as many as the image size allows.
    std::unique_ptr<VlSiftFilt, void (*)(VlSiftFilt*)> filt(
        vl_sift_new(image.width, image.height, -1, options.levels_per_octave, options.first_octave), vl_sift_delete);
    if (!filt) return keys;
    vl_sift_set_peak_thresh(filt.get(), options.peak_threshold);
    vl_sift_set_edge_thresh(filt.get(), options.edge_threshold);

    // One buffer is reused and overwritten for each descriptor.
    std::array<vl_sift_pix, kDescriptorLength> descr{};
    // The loop ends when VLFeat reports VL_ERR_EOF, from the first octave already if none can be
    // processed.
    int status = vl_sift_process_first_octave(filt.get(), image.pixels.data());
    while (status != VL_ERR_EOF) {
        vl_sift_detect(filt.get());
        const VlSiftKeypoint* found = vl_sift_get_keypoints(filt.get());
        const int n = vl_sift_get_nkeypoints(filt.get());
        for (int i = 0; i < n; ++i) {
            double angles[4];
            // VLFeat gives at most four orientations per key point, hence the array of four.
            const int n_angles = vl_sift_calc_keypoint_orientations(filt.get(), angles, &found[i]);
            for (int a = 0; a < n_angles; ++a) {
                vl_sift_calc_keypoint_descriptor(filt.get(), descr.data(), &found[i], angles[a]);
                SiftKey key;
                // VLFeat's x is the column and y the row.
                key.row = found[i].y;
                key.col = found[i].x;
                key.scale = found[i].sigma;
                key.orientation = angles[a];
                // Whole numbers 0..255, the usual scaling of a unit-length descriptor.
                for (int d = 0; d < kDescriptorLength; ++d)
                    key.descriptor[size_t(d)] = std::min(255, int(512.0f * descr[size_t(d)]));
                keys.push_back(key);
            }
        }
        status = vl_sift_process_next_octave(filt.get());
    }
    return keys;
}

}  // namespace tavrin::makekeys
