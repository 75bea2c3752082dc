#pragma once
// A similarity transform of extract positions (row, column), written around the grid
// centre: p' = centre + m * (p - centre) + d, with m = scale * e^(i*angle) as a complex
// number acting on (row + i*column). Small m-1 and d mean "close to identity".
#include <cmath>
#include <complex>

namespace tavrin::fiducial {

using Point = std::complex<double>;  // real = row, imaginary = column
inline constexpr Point kGridCentre{128.5, 128.5};

// The nearest whole cell of a position, for positions above -1000 (anything below the
// grid is off it either way). A cast, because std::floor is a library call on plain
// x86-64.
inline int nearest_cell(double v) { return int(v + 1000.5) - 1000; }

// Plain complex product and quotient: the std::complex operators guard against
// infinities and NaN through a library call, which is slow in the inner loops and
// never needed for positions on the grid.
inline Point mul(Point a, Point b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
inline Point quotient(Point a, Point b) {
    const double d = b.real() * b.real() + b.imag() * b.imag();
    return {(a.real() * b.real() + a.imag() * b.imag()) / d, (a.imag() * b.real() - a.real() * b.imag()) / d};
}

struct Similarity {
    Point m{1.0, 0.0};
    Point d{0.0, 0.0};

    Point apply(Point p) const { return kGridCentre + mul(m, p - kGridCentre) + d; }
    double scale() const { return std::abs(m); }
    double angle() const { return std::arg(m); }
    double shift() const { return std::abs(d); }
};

// The transform that takes a1 to b1 and a2 to b2; identity when a1 equals a2.
inline Similarity similarity_from_pairs(Point a1, Point a2, Point b1, Point b2) {
    Similarity t;
    const Point da = a2 - a1;
    if (std::norm(da) < 1e-12) return t;
    t.m = quotient(b2 - b1, da);
    t.d = b1 - kGridCentre - mul(t.m, a1 - kGridCentre);
    return t;
}

// Least-squares similarity taking the points a[i] onto b[i]; false with fewer than two
// pairs or when the a points coincide.
inline bool fit_similarity(const Point* a, const Point* b, int n, Similarity& out) {
    if (n < 2) return false;
    Point ma{0, 0}, mb{0, 0};
    for (int i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(n);
    mb /= double(n);
    Point num{0, 0};
    double den = 0;
    for (int i = 0; i < n; ++i) {
        num += mul(b[i] - mb, std::conj(a[i] - ma));
        den += std::norm(a[i] - ma);
    }
    if (den < 1e-9) return false;
    out.m = num / den;
    out.d = mb - kGridCentre - mul(out.m, ma - kGridCentre);
    return true;
}

}  // namespace tavrin::fiducial
