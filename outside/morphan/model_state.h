#pragma once
// The body-model record: filled by the extraction window from the body-model file and
// handed first to every body-model call. Its byte layout (61,880 bytes, little-endian,
// doubles on 4-byte boundaries) is fixed, so the struct is packed to 4 and checked.
// The library keeps its fitted pose and shape in the parts the window never writes
// (the leading `library_area` of each station list).
#include <cstddef>
#include "shared/numeric_types.h"

namespace tavrin {

#pragma pack(push, 4)
struct ProfileRow {
    double values[8];  // cross-section half-axes and offset, see MODEL.md
    double position;   // y of the row
};

struct StationList {
    unsigned char library_area[336];  // the fitted model, written only by the library
    double station_y[32];             // point i in element 2i; odd elements unused
    Long station_count;
};

struct ValueEntry {
    double value[64];  // the file writes value[0] only
};

struct ModelState {
    static constexpr int kMaxProfileRows = 100;
    static constexpr int kMaxProfileCols = 8;
    static constexpr int kStationLists = 4;
    static constexpr int kMaxStations = 16;
    static constexpr int kMaxValues = 100;
    static constexpr int kSpecialSlots = 11;
    static constexpr int kNameBytes = 80;

    ProfileRow profile[kMaxProfileRows];
    Long profile_cols;
    double y_first;
    double y_last;
    StationList stations[kStationLists];
    Long profile_rows;
    Long value_count;
    double value_angle;  // radians
    ValueEntry value_entries[kMaxValues];
    Long special_count;
    double special_y[kSpecialSlots];
    double special_theta[kSpecialSlots];  // radians
    unsigned char special_names[kSpecialSlots][kNameBytes];
};
#pragma pack(pop)

static_assert(sizeof(ProfileRow) == 72);
static_assert(sizeof(StationList) == 596);
static_assert(offsetof(StationList, station_y) == 336);
static_assert(offsetof(StationList, station_count) == 592);
static_assert(sizeof(ValueEntry) == 512);
static_assert(sizeof(ModelState) == 61880);
static_assert(offsetof(ModelState, profile) == 0);
static_assert(offsetof(ModelState, profile_cols) == 7200);
static_assert(offsetof(ModelState, y_first) == 7204);
static_assert(offsetof(ModelState, y_last) == 7212);
static_assert(offsetof(ModelState, stations) == 7220);
static_assert(offsetof(ModelState, profile_rows) == 9604);
static_assert(offsetof(ModelState, value_count) == 9608);
static_assert(offsetof(ModelState, value_angle) == 9612);
static_assert(offsetof(ModelState, value_entries) == 9620);
static_assert(offsetof(ModelState, special_count) == 60820);
static_assert(offsetof(ModelState, special_y) == 60824);
static_assert(offsetof(ModelState, special_theta) == 60912);
static_assert(offsetof(ModelState, special_names) == 61000);

}  // namespace tavrin
