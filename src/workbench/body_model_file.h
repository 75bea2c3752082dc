#pragma once
// The body-model file: eight sections of text that describe the body model of an
// aspect (see outside/morphan/MODEL.md for what each section means to the model).
// Reading is split in two: parse_body_model turns the file into a plain value (or a
// message naming the file, line and problem), apply_body_model writes the sections the
// file holds into the window's records; fields of sections the file lacks keep their
// values. A file with an error writes nothing.
#include <array>
#include <string>
#include <string_view>
#include <vector>
#include "outside/morphan/known_points.h"
#include "outside/morphan/model_state.h"
#include "shared/numeric_types.h"

namespace tavrin {

// Corners of the extract on the body: y along it, theta around it (radians).
struct ExtractRegion {
    double y0 = 0, y1 = 0, theta0 = 0, theta1 = 0;
};

struct BodyModelFile {
    static constexpr int kMaxSpecials = 8;
    static constexpr int kMaxNameLength = 80;

    struct ProfileRowValues {
        double position = 0;
        std::vector<double> values;  // profile_cols of them
    };
    struct StationListValues {
        Long count = 0;
        std::vector<double> y;  // count positions, y_first .. y_last
    };
    struct SpecialPoint {
        std::string name;  // the name line, whole (bytes as in the file)
        double y = 0, theta = 0;
        Long weight = 0;  // thousandths
    };

    int sections = 0;  // sections present, 0 .. 8
    Long section1 = 0;
    ExtractRegion extract_region;  // section 2
    ExtractRegion section3;        // kept, not used
    Long profile_rows = 0, profile_cols = 0;
    std::vector<ProfileRowValues> rows;
    std::array<StationListValues, 4> stations;
    Long value_count = 0;
    double value_angle = 0;  // radians
    std::vector<double> values;
    std::vector<double> section7;  // model_params(N0 + 6 + i)
    std::vector<SpecialPoint> specials;
};

struct BodyModelReadResult {
    bool ok = false;
    std::string error;  // names the file, the line and the problem
    BodyModelFile file;
};

BodyModelReadResult parse_body_model(std::string_view bytes, const std::string& file_name);
BodyModelReadResult read_body_model_file(const std::string& path);

struct BodyModelTargets {
    ModelState& state;
    ExtractRegion& extract_region;
    double* model_params;  // 71 elements
    std::array<std::string, 12>& special_point_names;
    KnownPoints& known_points;
};
void apply_body_model(const BodyModelFile& file, BodyModelTargets& targets);

// Degrees to radians with the program's value of pi.
double radians(double degrees);

// Removes every "[...]" part, brackets included; the blanks around it stay. Returns
// false (and leaves `s` unchanged) when a "[" has no "]" after it.
bool remove_sq_brackets(std::string& s);

// The label of a special point: its name line without the first and last characters.
std::string special_point_label(const std::string& name);

}  // namespace tavrin
