#pragma once
// Where the library keeps its fit inside the body-model record: the leading library
// area of the four station lists, which the window never writes. Queries read the
// pose and shape from here, so the record alone describes the fitted model.
#include <array>
#include "model_state.h"

namespace tavrin::morphan {

inline constexpr int kRecordParams = 71;

// Index of each parameter in model_params; see MODEL.md.
enum ParamIndex : int {
    kPitch = 0,
    kRoll = 1,
    kHeading = 2,
    kShiftX = 3,
    kShiftY = 4,
    kScale = 5,
    kPriorStrength = 6,  // thousandths; 1000 = the file's shape prior at full strength
    kFirstSegment = 7,
};

// Station list k contributes one parameter per segment (count - 1), laid out list after
// list from element 7: list 0 heading, list 1 width factor, list 2 height factor, list 3
// twist. List 1 starts at N0 + 6, where the file's section 7 puts its start values.
struct ParamLayout {
    std::array<int, 4> count{};  // station points per list (0 when unusable)
    std::array<int, 4> start{};  // first parameter of each list
    std::array<int, 4> segments{};
    int end = kFirstSegment;

    static ParamLayout of(const ModelState& state);
};

struct FitRecord {
    bool valid = false;   // written by reset or a fit since the record was filled
    bool fitted = false;  // a fit has placed the model on the photograph
    double mirror = 1.0;  // +1: theta > 0 toward the body's left; -1: mirrored (flank views)
    double distend_belly = 0.0;
    double scale_prior = 1.0;  // scale estimated from the marks at the start pose
    std::array<double, kRecordParams> params{};
    std::array<double, kRecordParams> prior{};  // shape values the priors pull toward
};

FitRecord load_fit_record(const ModelState& state);
void store_fit_record(ModelState& state, const FitRecord& record);

}  // namespace tavrin::morphan
