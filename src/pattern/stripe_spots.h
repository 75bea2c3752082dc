#pragma once
// Stripe spots: the end points and junctions of the stripe skeleton, each scored by
// the mean response of the skeleton around it and typed by the side of the point on
// which the skeleton lies.
#include <cstddef>  // spot_table.h relies on size_t being declared first
#include <functional>
#include "analysis_area.h"
#include "skeleton.h"
#include "shared/grid.h"
#include "shared/spot_table.h"

namespace tavrin {

struct StripeSpotOptions {
    bool join_only = false;   // only junctions seed spots
    bool left_right = false;  // the side balance runs along columns, not rows
    bool all_green = false;   // every spot gets type 2
    bool black = false;       // dark stripes: the score is negated
};

// The region of one seed: skeleton cells connected to it inside the open disc of
// radius `border` around it.
struct SpotRegion {
    int count = 0;
    double sum = 0;   // response summed over the region
    int balance = 0;  // cells on the far side minus cells on the near side
};

// Grows the region of seed (sr, sc) depth first, 3 by 3 blocks rows outer, columns
// inner. `region` holds `stamp` for the cells already in it.
SpotRegion grow_spot_region(int sr, int sc, const Grid<Byte>& image, const Grid<Single>& response, int border,
                            bool left_right, Grid<int>& region, int stamp);

struct StripeSpotScan {
    int accepted = 0;  // spots accepted by this scan
    int dropped = 0;   // spots that did not fit the table (the lowest scores go)
};

// Appends the accepted spots of the skeleton after row `spot_count` and sorts the
// table by score, highest first. The table keeps its 1000 best rows. `sd` must be
// positive. `pump` (may be empty) lets waiting events run once during the scan.
StripeSpotScan find_stripe_spots(const Grid<Byte>& image, const SkeletonPoints& points, const Grid<Single>& response,
                                 double mean, double sd, const AnalysisArea& area, const StripeSpotOptions& options,
                                 SpotTable& spots, const std::function<void()>& pump = {});

}  // namespace tavrin
