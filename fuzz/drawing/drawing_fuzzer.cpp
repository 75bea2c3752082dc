// The drawing file savedraw/<cell>: decoded, its crop checked against a photograph,
// and its midline used for the pins as Retrieve does.
#include <QByteArray>
#include <QSize>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include "workbench/core/drawing_file.h"
#include "workbench/core/midline_pins.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto record = tavrin::decode_drawing(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!record) return 0;
    if (!tavrin::crop_record_problem(record->crop, QSize(6000, 4000)).isEmpty()) return 0;
    tavrin::KnownPoints kp = record->known_points;
    for (tavrin::KnownPoints::Polyline* p : {&kp.midline, &kp.top, &kp.bottom})
        p->count = std::clamp<tavrin::Long>(p->count, 0, tavrin::KnownPoints::kMaxPoints);
    tavrin::workbench::MidlineGeometry geo;
    tavrin::workbench::place_pins_from_midline(kp, data[0] & 1, 8, geo);
    return 0;
}
