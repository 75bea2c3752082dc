#pragma once
// A general linear map plus shift of extract positions (row, column), written around
// the grid centre like Similarity: p' = centre + M (p - centre) + d. Sightings cut by a
// box and stretched to a square are zoomed along and across the body separately,
// which a similarity cannot follow.
#include "outside/dotvane/similarity.h"

namespace tavrin::fiducial {

struct Affine {
    double rr = 1, rc = 0, cr = 0, cc = 1;  // row' from row and column, column' from row and column
    Point d{0, 0};

    Point apply(Point p) const {
        const Point q = p - kGridCentre;
        return kGridCentre + Point(rr * q.real() + rc * q.imag(), cr * q.real() + cc * q.imag()) + d;
    }
    static Affine of(const Similarity& s) {
        return {s.m.real(), -s.m.imag(), s.m.imag(), s.m.real(), s.d};
    }
    // Zoom `row_zoom` down and `col_zoom` across, then the shift.
    static Affine zoom(double row_zoom, double col_zoom, Point shift) { return {row_zoom, 0, 0, col_zoom, shift}; }
};

}  // namespace tavrin::fiducial
