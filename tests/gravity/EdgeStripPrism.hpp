// A second, independent evaluation of the prism attraction for the tests and
// benchmarks: the closed form edge by edge, as the program computed it before
// its kernel took the 1/r integrals of the plan and the top triangles.
//
// Conventions for everything in this header: the station is the origin; x and
// y are horizontal positions relative to it and z heights relative to the
// station level, which is the base of the prism; all in one length unit
// (kilometres in this program). Values are per unit density and per unit
// gravitational constant, so they are lengths in that unit.
//
// The attraction of the prism is the absolute value of the area integral over
// the triangle of
//     1/r - 1/sqrt(r^2 + h^2),   r = sqrt(x^2 + y^2),   h = a*x + b*y + c,
// h being the height of the sloping face above (or below) the station level.
// The integrand depends on h^2 only, so a face and its mirror image below the
// station level give the same value, a face crossing the station level adds the
// attraction of both parts, and the value is never negative.
//
// The area integral is evaluated edge by edge: for each edge it is integrated
// over the strip between the x axis and the edge, and the signed strip
// integrals of the three edges add up to the integral over the triangle.
#pragma once

namespace korvel::test {

// A magnitude below this counts as zero (nominal 1e-6, held single-precision value).
inline constexpr double ZERO_TOLERANCE = 9.999999974752427e-07;
// An edge whose x extent is below this, in the unit of the coordinates, adds
// nothing (nominal 1e-5, held single-precision value).
inline constexpr double VERTICAL_EDGE_TOLERANCE = 9.999999747378752e-06;

// The sloping face z = a*x + b*y + c through the three vertices, each
// coefficient of magnitude below ZERO_TOLERANCE set to exactly 0.
struct SlopingFace {
    double a = 0.0;  // slope along x (dimensionless)
    double b = 0.0;  // slope along y (dimensionless)
    double c = 0.0;  // height of the face above the station, length unit
};

// Vertical attraction, at the station, of the prism between the station level
// and the plane through the three vertices (x[i], y[i], z[i]), over the
// triangle of their plan positions. The vertices may be given in either order
// around the triangle; the arrays are read only. Returns a value >= 0, and
// exactly 0 when all heights are 0, when the plan area is below the zero
// tolerance, or when the face is the station level itself (a, b and c all
// below ZERO_TOLERANCE).
double edgeStripPrismAttraction(const double x[3], const double y[3], const double z[3]);

// Signed strip integral of one edge from (xa, ya) to (xb, yb):
//     s * integral_{xa}^{xb} dx integral_{0}^{m*x+q} dy
//             [ 1/sqrt(x^2+y^2) - 1/sqrt(x^2+y^2+(a*x+b*y+c)^2) ],
// y = m*x + q being the line of the edge. The strip is reflected into q >= 0
// (s = -1 when the line crosses the y axis below the station). An edge with an
// x extent below VERTICAL_EDGE_TOLERANCE gives 0. An edge whose line passes
// through the station strictly between its ends is integrated as two pieces
// that each end at the station.
double edgeTerm(double xa, double ya, double xb, double yb, const SlopingFace& face);

// The edge forms below evaluate, for an edge with xa, xb, slope m and
// intercept q >= 0 (after reflection), and the face a, b (reflected b') and c,
//     E = integral_{xa}^{xb} dx integral_{0}^{m*x+q} dy
//             [ 1/sqrt(x^2+y^2) - 1/sqrt(x^2+y^2+(a*x+b*y+c)^2) ].
// Those for q = 0 hold when the station is an end of the edge or lies on the
// edge's line outside the edge (both ends on the same side of x = 0).

// m = 0, a = 0, c = 0: an edge parallel to the x axis at distance q under the
// face z = b*y. P = 1 + b^2.
double edgeFormParallelEdgeFaceAlongY(double xa, double xb, double q, double b);

// m = 0, b = 0, c = 0: an edge parallel to the x axis at distance q under the
// face z = a*x.
double edgeFormParallelEdgeFaceAlongX(double xa, double xb, double q, double a);

// q = 0, c = 0: the edge line and the face both pass through the station; the
// integrand is then constant along each ray from the station.
double edgeFormThroughStation(double xa, double xb, double m, double a, double b);

// The general form: the strip integral of 1/sqrt(x^2+y^2) less that of
// 1/sqrt(x^2+y^2+h^2), each reduced to integrals of logarithms (edgeLogIntegral).
double edgeFormGeneral(double xa, double xb, double m, double q, double a, double b, double c);

// When edgeLogIntegral adds its arctangent term.
enum class ArctangentTerm {
    None,           // left out (its coefficient vanishes)
    IfSignificant,  // added when its Delta exceeds ZERO_TOLERANCE
    Always,         // always added
};

// J = integral_{xa}^{xb} ln( sqrt(alpha*x^2 + 2*beta*x + gamma) + lambda*x + mu ) dx
// for gamma*alpha - beta^2 > 0, in closed form by the substitution
// alpha*x + beta = W*tan(phi), W = sqrt(gamma*alpha - beta^2), then t = tan(phi/2).
double edgeLogIntegral(double alpha, double beta, double gamma, double lambda, double mu, double xa,
                       double xb, ArctangentTerm arctangent);

}  // namespace korvel::test
