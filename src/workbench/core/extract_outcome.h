#pragma once
// What OK writes into the image record of an accepted extract.
#include <QString>
#include "shared/database/project_rows.h"
#include "shared/shared_state.h"

namespace tavrin::workbench {

struct AcceptInputs {
    bool tagged_ticked = false;
    bool stored_tagged = false;  // the record's own value, kept when "tagged?" is not ticked
    double centre_view_angle = 0;
    double model_scale = 0;          // fitted_params(5)
    double crop_magnification = 1;
    bool facing_right = false;
    QString cell_type;
};

// pcb counts the masked cells of the whole 256 by 256 extract, whatever the grid size.
ExtractFields accept_fields(const AcceptInputs& in, const Extract& extract);

}  // namespace tavrin::workbench
