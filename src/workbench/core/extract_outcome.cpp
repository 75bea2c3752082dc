/*
 * Turns the operator's choices and the sampled extract into the fields written to the image record
 * of an accepted extract.
 */
#include "extract_outcome.h"

namespace tavrin::workbench {

ExtractFields accept_fields(const AcceptInputs& in, const Extract& extract) {
    long n = 0;
    // Any nonzero mask entry counts, so the cells masked with -1 are the ones counted.
    for (Integer m : extract.mask) n += m != 0;
    ExtractFields f;
    const QString facing = in.facing_right ? QStringLiteral("R") : QStringLiteral("L");
    f.tagged = in.tagged_ticked || in.stored_tagged;
    f.off_square = in.centre_view_angle;
    // A crop without a magnification leaves the model's own scale.
    f.scale = in.crop_magnification > 0 ? in.model_scale / in.crop_magnification : in.model_scale;
    f.side = in.cell_type == QStringLiteral("lateral") ? facing : QStringLiteral("M");
    f.facing = facing;
    // A share in percent: 6554 counted cells give 10.0.
    f.pcb = double(n) / 65536.0 * 100.0;
    return f;
}

}  // namespace tavrin::workbench
