/*
 * SyntheticCompnewMaker holds one shared state and workspace, set up once for the dot or stripe
 * aspect, with the filter bank built and the map count fixed from it. make then runs one sighting
 * through edge distance, preparation, analysis, the spot stage, seeding, dilation and block means,
 * in that order, into a compnew extract. make_synthetic_extracts sends each extract through the
 * compnew file bytes into the ExtractSet, and reports spot and seed averages and the failures.
 */
#include "support/synthetic_extracts.h"

#include <algorithm>
#include "pattern/compnew_file.h"
#include "pattern/edge_distance.h"
#include "pattern/extract_bytes.h"
#include "pattern/extract_processing.h"
#include "pattern/seed_triangles.h"
#include "pattern/spot_dilation.h"
#include "shared/shared_state.h"
#include "pattern/spot_stage.h"

namespace tavrin::testing {

namespace {

// The aspect the herd is extracted as: no turn into working orientation, 100 counted
// spots, block means from the detrended extract, discs covering a fifth of the grid.
void set_aspect(Settings& s, PatternKind pattern) {
    s.cell_type = "lateral";
    s.show_n_spots = 100;
    s.use_cell = true;
    s.dilate_proportion = 0.2f;
    s.avg_depth_default = 10;
    if (pattern == PatternKind::Dots) {
        // Dots use radii of 3 to 8 in steps of 1. Stripes use radii of 4 to 18 in steps of 2, over
        // six angles from 0 to 150 degrees.
        s.pattern = "black_dots";
        s.from_r = 3;
        s.to_r = 8;
        s.step_r = 1;
    } else {
        s.pattern = "black_stripe";
        s.from_r = 4;
        s.to_r = 18;
        s.step_r = 2;
        s.from_theta_deg = 0;
        s.to_theta_deg = 150;
        s.step_theta_deg = 30;
        s.sigmax_ratio = 0.6;
        s.sigmay = 4;
    }
}

}  // namespace

SyntheticCompnewMaker::SyntheticCompnewMaker(PatternKind pattern)
    : state_(std::make_unique<SharedState>()), ws_(std::make_unique<PatternWorkspace>()) {
    // The settings must be complete before rebuild_filter_bank, because the bank and two_maps_ are
    // fixed here for every later make.
    state_->border_width = 12;
    set_aspect(state_->settings, pattern);
    rebuild_filter_bank(*ws_, state_->settings);
    two_maps_ = is_two_map_pattern(state_->settings.pattern, state_->settings.all_green);
}

SyntheticCompnewMaker::~SyntheticCompnewMaker() = default;

CompnewExtract SyntheticCompnewMaker::make(const SyntheticSighting& s) {
    SharedState& state = *state_;
    state.extract.values = s.values;
    state.extract.mask = s.mask;
    // The extract counts as masked only when some cell is masked.
    state.extract.has_mask = s.masked_share > 0;
    // The state persists between sightings, so the distance map is reset before the edge distances
    // are measured again.
    state.distance_map.fill(kFarDistance);
    edge_distance_map(state);
    prepare_working_extract(state);
    analyse_working_extract(state, *ws_, nullptr);
    LiquidFill fill;
    // v, the number of spots shown, bounds the spots used by seeding, dilation and the compnew
    // build that follow.
    const int v = run_spot_stage(state, state.settings.avg_depth_default, fill).shown;
    SpotTable& spots = state.spot_table;
    place_seeds(spots, v, state.settings.show_n_spots, state.border_width, state.seed_sets);
    const DilationImages dilation = dilate_spots(spots, v, dilation_radius(state.settings.dilate_proportion, v));
    std::vector<Byte> means =
        block_means(state.fft_input, state.response_map, state.extract.mask, state.settings.use_cell);
    return build_compnew(std::move(means), spots, v, state.seed_sets, dilation, two_maps_);
}

SyntheticExtractReport make_synthetic_extracts(const std::vector<SyntheticSighting>& sightings, PatternKind pattern,
                                              ExtractSet& set) {
    SyntheticExtractReport report;
    SyntheticCompnewMaker maker(pattern);
    const bool two_maps = maker.two_maps();
    report.how = "detrend, wavelets, spot stage, seeds, dilation, compnew file bytes";
    for (const SyntheticSighting& s : sightings) {
        const CompnewExtract written = maker.make(s);
        // Through the file's bytes, as the comparison reads it.
        CompnewExtract read;
        QString error;
        if (!decode_compnew(encode_compnew(written), two_maps, read, error)) {
            ++report.unreadable;
            continue;
        }
        // Sightings that fail to decode or to add are counted as unreadable and left out, so the
        // set can hold fewer extracts than there are sightings.
        if (!add_compnew_extract(read, two_maps, s.cell, set)) {
            ++report.unreadable;
            continue;
        }
        // The extract at number n_files() is taken as the one just added.
        const ComparatorExtract& e = set.extract(set.n_files());
        report.mean_spots += double(e.spot_count);
        report.mean_seeds += double(e.seed_count);
        if (e.seed_count == 0) ++report.without_seeds;
    }
    // The sums are divided by the set's file count, and stay 0 when the set is empty.
    if (set.n_files() > 0) {
        report.mean_spots /= set.n_files();
        report.mean_seeds /= set.n_files();
    }
    return report;
}

}  // namespace tavrin::testing
