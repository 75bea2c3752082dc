#pragma once
// The body-model settings record, handed whole to the body-model library. Its byte
// layout (104 bytes, little-endian, fields on 4-byte boundaries) is fixed, so the
// struct is packed to 4 and every offset is checked.
#include <cstddef>
#include <cstring>
#include "numeric_types.h"

namespace tavrin {

#pragma pack(push, 4)
struct ModelSettings {
    Long accumulate = 0;
    double min_stiffness = 0;
    double scale_special = 0;
    double scale_mid = 0;
    double scale_overspill = 0;
    double scale_mag = 0;
    double scale_edge = 0;
    double scale_stiff = 0;
    double scale_twist = 0;
    double scale_thin = 0;
    Long distend_belly = 0;
    Long oversampling = 0;
    Long reserved1 = 0;
    Long lock_pitch = 0;
    Long core_rows = 0;
    Long core_cols = 0;
    Long reserved2 = 0;
};
#pragma pack(pop)

static_assert(sizeof(ModelSettings) == 104);
static_assert(offsetof(ModelSettings, accumulate) == 0);
static_assert(offsetof(ModelSettings, min_stiffness) == 4);
static_assert(offsetof(ModelSettings, scale_special) == 12);
static_assert(offsetof(ModelSettings, scale_mid) == 20);
static_assert(offsetof(ModelSettings, scale_overspill) == 28);
static_assert(offsetof(ModelSettings, scale_mag) == 36);
static_assert(offsetof(ModelSettings, scale_edge) == 44);
static_assert(offsetof(ModelSettings, scale_stiff) == 52);
static_assert(offsetof(ModelSettings, scale_twist) == 60);
static_assert(offsetof(ModelSettings, scale_thin) == 68);
static_assert(offsetof(ModelSettings, distend_belly) == 76);
static_assert(offsetof(ModelSettings, oversampling) == 80);
static_assert(offsetof(ModelSettings, reserved1) == 84);
static_assert(offsetof(ModelSettings, lock_pitch) == 88);
static_assert(offsetof(ModelSettings, core_rows) == 92);
static_assert(offsetof(ModelSettings, core_cols) == 96);
static_assert(offsetof(ModelSettings, reserved2) == 100);

// One double field of the record, named by its offset. The record is packed, so its
// doubles lie on 4-byte boundaries: they are read and written by copy, never through
// a double& or a pointer to member (a misaligned access).
struct ModelSettingsDouble {
    std::size_t offset;
    double get(const ModelSettings& s) const {
        double v;
        std::memcpy(&v, reinterpret_cast<const unsigned char*>(&s) + offset, sizeof v);
        return v;
    }
    void set(ModelSettings& s, double v) const {
        std::memcpy(reinterpret_cast<unsigned char*>(&s) + offset, &v, sizeof v);
    }
};

}  // namespace tavrin
