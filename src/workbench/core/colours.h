#pragma once
// The colours of the workbench. The class mask and the band lines are named by their
// Long values &HBBGGRR; these are their QRgb forms.
#include <QColor>
#include <QRgb>
#include "shared/numeric_types.h"

namespace tavrin::workbench {

// &HBBGGRR to an opaque QRgb.
constexpr QRgb from_bgr(Long c) { return 0xFF000000u | (QRgb(c & 0xFF) << 16) | (QRgb(c) & 0xFF00u) | ((QRgb(c) >> 16) & 0xFFu); }
constexpr Long to_bgr(QRgb c) { return Long(((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16)); }

namespace colour {
inline constexpr QRgb dark_class = from_bgr(0xC00000);   // dark pattern in the class mask
inline constexpr QRgb light_class = from_bgr(0xE0E0E0);  // light pattern in the class mask
inline constexpr QRgb highlight = from_bgr(0xFF00FF);    // highlight or painted out
inline constexpr QRgb dark_sample = from_bgr(0xFFFF);    // yellow: a dark sample
inline constexpr QRgb light_sample = from_bgr(0xFF00);   // green: a light sample
inline constexpr QRgb red = from_bgr(0xFF);
inline constexpr QRgb blue = from_bgr(0xFF0000);
inline constexpr QRgb magenta = qRgb(255, 0, 255);       // midline markers and lines
inline constexpr QRgb model_line = qRgb(0, 255, 0);
inline constexpr QRgb white = qRgb(255, 255, 255);
inline constexpr QRgb black = qRgb(0, 0, 0);
inline constexpr QRgb pin = qRgb(255, 255, 0);
}  // namespace colour

inline bool same_rgb(QRgb a, QRgb b) { return (a & 0xFFFFFFu) == (b & 0xFFFFFFu); }

}  // namespace tavrin::workbench
