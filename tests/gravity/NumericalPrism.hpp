// An independent evaluation of the prism attraction for the tests: adaptive
// Gauss-Legendre quadrature of the area integral of 1/r - 1/sqrt(r^2 + h^2)
// over the triangle, with the station's 1/r singularity removed by a
// coordinate change.
#pragma once

#include <functional>

namespace korvel::test {

// The area integral over the plan triangle of the three vertices of
// 1/r - 1/sqrt(r^2 + h^2), r the distance from the origin (the station) and h
// the height of the plane through the vertices. Relative accuracy about 1e-11.
double numericalPrismIntegral(const double x[3], const double y[3], const double z[3]);

// The same integral by the same quadrature carried out in long double, to a
// relative accuracy of about 1e-15: the extended-precision reference of the
// prism kernel's tests.
long double extendedPrismIntegral(const double x[3], const double y[3], const double z[3]);

// The integral of f from lo to hi by the same adaptive quadrature, to a
// relative accuracy of about 1e-13 for a smooth integrand.
double numericalLineIntegral(const std::function<double(double)>& f, double lo, double hi);

}  // namespace korvel::test
