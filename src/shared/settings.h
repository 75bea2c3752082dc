#pragma once
// Processing settings: the korvix.ini keys and the fields of the current aspect's
// row of table `aspects`. All start at zero, false or empty, except the two with a
// default of their own.
#include <QString>
#include "model_settings.h"
#include "numeric_types.h"

namespace tavrin {

struct Settings {
    // korvix.ini keys
    bool MultiAspect = false;
    bool tailbase = false;
    bool do_blankdist = false;
    bool use_cell = false;
    bool sum_correl = false;
    bool join_only = false;
    Single critical_distance = 9;
    Integer avg_depth_default = 10;
    Integer from_r = 0;
    Integer to_r = 0;
    Integer step_r = 0;
    Integer from_theta_deg = 0;
    Integer to_theta_deg = 0;
    Integer step_theta_deg = 0;
    double sigmax_ratio = 0;
    double sigmay = 0;
    bool manual_threshval = false;
    bool even_pattern = false;
    Integer default_percent_patterned = 0;
    QString library_name;
    Single dilate_proportion = 0;
    Byte LockRoll_value = 0;
    bool YellowBlack = false;
    Byte LockYaw_value = 0;
    Byte fixLegCode_value = 0;
    bool do_highlight = false;
    bool reverse_fill = false;

    // From the aspects row (the filter-bank fields above are overridden by it too).
    // pattern, cell_type, all_green and show_n_spots describe "the current aspect".
    QString pattern;
    QString model_fname;
    QString cell_type;
    bool dorsal_midline = false;
    Integer adjust_extract = 0;
    bool no_order = false;
    bool left_right = false;
    Integer show_n_spots = 0;
    Long morphan_code = 0;
    bool all_green = false;
    bool merged_only = false;

    // accumulate, min_stiffness, distend_belly, oversampling, core_rows, core_cols come
    // from korvix.ini; the eight scale_* fields from the aspects row.
    ModelSettings model_settings;
};

}  // namespace tavrin
