/*
 * Stores a FitRecord in the library areas of the four station lists, treated as one array of 168
 * doubles. The array holds a header (marker, fitted flag, mirror, distend_belly, scale prior) in
 * the first 8 slots, then the 71 params and the 71 prior values. load_fit_record returns an
 * invalid default record unless the marker is present. ParamLayout::of derives each station list's
 * parameter offsets.
 */
#include "fit_record.h"

#include <algorithm>
#include <cstring>

namespace tavrin::morphan {
namespace {

constexpr double kMagic = 7220.5961;  // marks a record written by this library
constexpr int kHeader = 8;
// 4 areas of 336 bytes are 168 doubles, 42 per area. The header and both arrays need 8 + 142 = 150
// slots.
constexpr int kSlots = 4 * 336 / 8;
static_assert(kHeader + 2 * kRecordParams <= kSlots);

// The 168 doubles of the four library areas, read and written as one array.
void read_slots(const ModelState& state, double* out) {
    // Slot 42 begins area 1, slot 84 area 2, and so on.
    for (int k = 0; k < 4; ++k) std::memcpy(out + k * 42, state.stations[k].library_area, 336);
}
void write_slots(ModelState& state, const double* in) {
    for (int k = 0; k < 4; ++k) std::memcpy(state.stations[k].library_area, in + k * 42, 336);
}

}  // namespace

ParamLayout ParamLayout::of(const ModelState& state) {
    ParamLayout layout;
    int next = kFirstSegment;
    for (int k = 0; k < 4; ++k) {
        int n = state.stations[k].station_count;
        // Example: counts 5, 4, 1, 3 give segments 4, 3, 0, 2, starts 7, 11, 14, 14 and end 16.
        if (n < 2 || n > ModelState::kMaxStations) n = 0;
        layout.count[k] = n;
        layout.segments[k] = n > 0 ? n - 1 : 0;
        layout.start[k] = next;
        next += layout.segments[k];
    }
    layout.end = next;
    return layout;
}

FitRecord load_fit_record(const ModelState& state) {
    double slots[kSlots];
    read_slots(state, slots);
    FitRecord record;
    if (slots[0] != kMagic) return record;
    record.valid = true;
    record.fitted = slots[1] != 0.0;
    // Any negative value reads as -1 and anything else, NaN included, as +1.
    record.mirror = slots[2] < 0 ? -1.0 : 1.0;
    record.distend_belly = slots[3];
    record.scale_prior = slots[4];
    std::copy(slots + kHeader, slots + kHeader + kRecordParams, record.params.begin());
    std::copy(slots + kHeader + kRecordParams, slots + kHeader + 2 * kRecordParams, record.prior.begin());
    return record;
}

void store_fit_record(ModelState& state, const FitRecord& record) {
    // Zero-initialised, so slots 5 to 7 and 150 to 167 are written as zero.
    double slots[kSlots] = {};
    slots[0] = kMagic;
    slots[1] = record.fitted ? 1.0 : 0.0;
    slots[2] = record.mirror;
    slots[3] = record.distend_belly;
    slots[4] = record.scale_prior;
    std::copy(record.params.begin(), record.params.end(), slots + kHeader);
    std::copy(record.prior.begin(), record.prior.end(), slots + kHeader + kRecordParams);
    write_slots(state, slots);
}

}  // namespace tavrin::morphan
