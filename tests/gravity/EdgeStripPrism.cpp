#include "tests/gravity/EdgeStripPrism.hpp"

#include <cmath>

#include <cstdint>

namespace korvel::test {

namespace {

// |p| when w >= 0, -|p| when w < 0 (a negative zero counts as >= 0).
double signOf(double p, double w) {
    return w >= 0.0 ? std::fabs(p) : -std::fabs(p);
}

// The value itself, or exactly 0 when its magnitude is below ZERO_TOLERANCE.
double zeroIfTiny(double value) {
    return std::fabs(value) < ZERO_TOLERANCE ? 0.0 : value;
}

// J split into what depends on its coefficients alone, its values at one end
// of the edge, and their combination; edgeLogIntegral evaluates the three in
// turn. Each value is computed by the same operations wherever it is
// computed, so a part shared by two edges gives the bits of computing it again.
struct EdgeLogCoefficients {
    double alpha;
    double beta;
    double W;
    double c6;
    double k1;
    double k0;
    double D;
    double delta;
    double g;
};

[[gnu::always_inline]] inline EdgeLogCoefficients edgeLogCoefficients(double alpha, double beta,
                                                                      double gamma, double lambda,
                                                                      double mu) {
    EdgeLogCoefficients k{};
    k.alpha = alpha;
    k.beta = beta;
    k.W = std::sqrt(gamma * alpha - beta * beta);
    k.c6 = std::sqrt((gamma * alpha - beta * beta) / alpha);
    k.k1 = k.W * lambda / alpha;
    k.k0 = mu - lambda * beta / alpha;
    k.D = k.c6 * k.c6 - k.k1 * k.k1;
    k.delta = std::sqrt(std::fabs(k.c6 * k.c6 - k.k1 * k.k1 - k.k0 * k.k0));
    k.g = k.c6 - k.k0;
    return k;
}

// Whether the arctangent term is added.
bool withArctangent(const EdgeLogCoefficients& k, ArctangentTerm arctangent) {
    return arctangent == ArctangentTerm::Always ||
           (arctangent == ArctangentTerm::IfSignificant && k.delta > ZERO_TOLERANCE);
}

struct EdgeLogEnd {
    double L;      // the logarithm at the end
    double T;      // tan(phi)
    double t;      // tan(phi/2)
    double angle;  // atan2(g*t + k1, Delta), for the arctangent term
};

[[gnu::always_inline]] inline EdgeLogEnd edgeLogEnd(const EdgeLogCoefficients& k, double x,
                                                    bool arctangentAngle) {
    const double phi = std::atan2(k.alpha * x + k.beta, k.W);
    const double T = (k.alpha * x + k.beta) / k.W;
    const double L = std::log(std::fabs(k.c6 / std::cos(phi) + k.k1 * T + k.k0));
    const double t = std::tan(phi / 2.0);
    return EdgeLogEnd{L, T, t, arctangentAngle ? std::atan2(k.g * t + k.k1, k.delta) : 0.0};
}

[[gnu::always_inline]] inline double edgeLogValue(const EdgeLogCoefficients& k,
                                                  const EdgeLogEnd& ea, const EdgeLogEnd& eb,
                                                  bool arctangentTerm) {
    const double c6 = k.c6;
    const double k1 = k.k1;
    const double k0 = k.k0;
    const double D = k.D;
    const double g = k.g;
    const double ta = ea.t;
    const double tb = eb.t;

    double jRaw = eb.L * eb.T - ea.L * ea.T;
    jRaw += (k0 / (k1 + c6)) * std::log((1.0 - ta) / (1.0 - tb)) -
            (k0 / (c6 - k1)) * std::log((1.0 + ta) / (1.0 + tb));
    jRaw += 2.0 * (ta / (1.0 - ta * ta) - tb / (1.0 - tb * tb));
    jRaw += (k1 * k0 / D) *
            std::log(((g * ta + 2.0 * k1) * ta + c6 + k0) / ((g * tb + 2.0 * k1) * tb + c6 + k0));
    if (arctangentTerm)
        jRaw += -(2.0 * c6 * k.delta / D) * (ea.angle - eb.angle);
    return jRaw * k.W / k.alpha;
}

// The flat-face lower-limit term at an end: x*(ln sqrt(x^2 + c^2) - 1) + c*arctan(x/c).
double flatFaceEndValue(double x, double c) {
    return x * (std::log(std::sqrt(x * x + c * c)) - 1.0) + c * std::atan(x / c);
}

// What the edges of one prism have in common, computed when first needed:
// the logarithms of |x| at the vertices; the lower-limit integral V, whose
// coefficients depend on the face alone (for each of its two reflections)
// and whose end values on the face and the vertex; the flat-face lower-limit
// terms at the vertices.
class PrismShared {
  public:
    PrismShared(const double x[3], const SlopingFace& face) : x_(x), face_(face) {}

    double logAbsX(int vertex) {
        if (!haveLog_[vertex]) {
            logAbsX_[vertex] = std::log(std::fabs(x_[vertex]));
            haveLog_[vertex] = true;
        }
        return logAbsX_[vertex];
    }

    double flatFaceEnd(int vertex) {
        if (!haveFlat_[vertex]) {
            flat_[vertex] = flatFaceEndValue(x_[vertex], face_.c);
            haveFlat_[vertex] = true;
        }
        return flat_[vertex];
    }

    // reflection 0: the face as it is; 1: reflected in the x axis (b -> -b).
    const EdgeLogCoefficients& lower(int reflection) {
        if (!haveLower_[reflection]) {
            const double a = face_.a;
            const double b = reflection == 0 ? face_.b : -face_.b;
            const double c = face_.c;
            const double P = 1.0 + b * b;
            lower_[reflection] =
                edgeLogCoefficients(P * (1.0 + a * a), P * a * c, P * (c * c), a * b, b * c);
            haveLower_[reflection] = true;
        }
        return lower_[reflection];
    }

    const EdgeLogEnd& lowerEnd(int reflection, int vertex) {
        if (!haveLowerEnd_[reflection][vertex]) {
            lowerEnd_[reflection][vertex] = edgeLogEnd(lower(reflection), x_[vertex], true);
            haveLowerEnd_[reflection][vertex] = true;
        }
        return lowerEnd_[reflection][vertex];
    }

  private:
    const double* x_;
    SlopingFace face_;
    bool haveLog_[3] = {};
    bool haveFlat_[3] = {};
    bool haveLower_[2] = {};
    bool haveLowerEnd_[2][3] = {};
    double logAbsX_[3] = {};
    double flat_[3] = {};
    EdgeLogCoefficients lower_[2] = {};
    EdgeLogEnd lowerEnd_[2][3] = {};
};

// The ends of an edge piece: their x and, where an end is a vertex of the
// prism, its number (-1 otherwise), with the prism's shared values, the
// reflection of the strip.
struct PieceEnds {
    double xa;
    double xb;
    int va = -1;
    int vb = -1;
    PrismShared* shared = nullptr;
    int reflection = 0;
};

// ln|x| at an end, shared when the end is a vertex.
double logAbsAt(const PieceEnds& ends, double x, int vertex) {
    if (ends.shared != nullptr && vertex >= 0)
        return ends.shared->logAbsX(vertex);
    return std::log(std::fabs(x));
}

// The flat-face lower-limit term at an end, shared when the end is a vertex.
double flatFaceEnd(const PieceEnds& ends, double x, int vertex, double c) {
    if (ends.shared != nullptr && vertex >= 0)
        return ends.shared->flatFaceEnd(vertex);
    return flatFaceEndValue(x, c);
}

double generalForm(const PieceEnds& ends, double m, double q, double a, double b, double c);

// The strip integral E of an edge from xa to xb on the line y = m*x + q,
// q >= 0, under the face a*x + b*y + c (b already reflected with the strip),
// choosing the form in this order: the edge on the x axis (nothing), an edge
// parallel to the x axis under a face z = b*y or z = a*x, an edge line and a
// face both through the station, the general form.
double stripIntegral(const PieceEnds& ends, double m, double q, double a, double b, double c) {
    const double xa = ends.xa;
    const double xb = ends.xb;
    if (m == 0.0 && q == 0.0)
        return 0.0;
    if (m == 0.0 && a == 0.0 && c == 0.0)
        return edgeFormParallelEdgeFaceAlongY(xa, xb, q, b);
    if (m == 0.0 && b == 0.0 && c == 0.0)
        return edgeFormParallelEdgeFaceAlongX(xa, xb, q, a);
    if (q == 0.0 && c == 0.0)
        return edgeFormThroughStation(xa, xb, m, a, b);
    return generalForm(ends, m, q, a, b, c);
}

// edgeTerm for the edge from vertex i to vertex j of a prism with its shared
// values, or, with shared == nullptr, for any two ends (i and j unused).
double edgeTermOf(double xa, double ya, double xb, double yb, const SlopingFace& face, int i, int j,
                  PrismShared* shared) {
    // A strip of no width: the other two edges carry the whole integral.
    if (std::fabs(xa - xb) < VERTICAL_EDGE_TOLERANCE)
        return 0.0;

    double m = (yb - ya) / (xb - xa);
    double q = ya - xa * m;
    m = zeroIfTiny(m);
    q = zeroIfTiny(q);

    // The forms for a line through the station (q = 0) integrate from one side
    // of x = 0 only. An edge that passes through the station strictly between
    // its ends (the station itself not being a vertex) is split there; each
    // piece then has the station as an end.
    if (q == 0.0 && ((xa < 0.0 && xb > 0.0) || (xa > 0.0 && xb < 0.0))) {
        const PieceEnds first{xa, 0.0, i, -1, shared, 0};
        const PieceEnds second{0.0, xb, -1, j, shared, 0};
        return stripIntegral(first, m, q, face.a, face.b, face.c) +
               stripIntegral(second, m, q, face.a, face.b, face.c);
    }

    // Reflect in the x axis so that the strip lies above it: y -> -y turns the
    // face slope b into -b and the orientation of the strip into its opposite.
    double b = face.b;
    double s = 1.0;
    int reflection = 0;
    if (q < 0.0) {
        q = -q;
        m = -m;
        b = -face.b;
        s = -1.0;
        reflection = 1;
    }
    const PieceEnds ends{xa, xb, i, j, shared, reflection};
    return s * stripIntegral(ends, m, q, face.a, b, face.c);
}

// The face of a prism and its early exits: false when the prism attracts
// nothing (all heights 0, no plan area, a face that is the station level).
bool prismFace(const double x[3], const double y[3], const double z[3], SlopingFace& face) {
    if (z[0] == 0.0 && z[1] == 0.0 && z[2] == 0.0)
        return false;

    // Twice the signed plan area, from the cross products of the vertex pairs.
    const double w1 = x[1] * y[2] - x[2] * y[1];
    const double w2 = x[2] * y[0] - x[0] * y[2];
    const double w3 = x[0] * y[1] - x[1] * y[0];
    const double d = w1 + w2 + w3;
    if (std::fabs(d) < ZERO_TOLERANCE)
        return false;

    // The plane z = a*x + b*y + c through the three vertices (Cramer's rule).
    const double a = ((y[1] - y[2]) * z[0] + (y[2] - y[0]) * z[1] + (y[0] - y[1]) * z[2]) / d;
    const double b = ((x[2] - x[1]) * z[0] + (x[0] - x[2]) * z[1] + (x[1] - x[0]) * z[2]) / d;
    const double c = (z[0] * w1 + z[1] * w2 + z[2] * w3) / d;
    if (std::fabs(a) < ZERO_TOLERANCE && std::fabs(b) < ZERO_TOLERANCE &&
        std::fabs(c) < ZERO_TOLERANCE) {
        return false;
    }
    // Tiny coefficients count as exactly zero for all three edges, so that the
    // special forms are chosen for faces parallel to an axis or through the station.
    face = SlopingFace{zeroIfTiny(a), zeroIfTiny(b), zeroIfTiny(c)};
    return true;
}

// The attraction from the edges from vertex i to vertex i + 1, the last one
// back to the first.
double edgeSum(const double x[3], const double y[3], const SlopingFace& face, PrismShared* shared) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        sum += edgeTermOf(x[i], y[i], x[j], y[j], face, i, j, shared);
    }
    return std::fabs(sum);
}

}  // namespace

double edgeStripPrismAttraction(const double x[3], const double y[3], const double z[3]) {
    SlopingFace face;
    if (!prismFace(x, y, z, face))
        return 0.0;
    PrismShared shared(x, face);
    return edgeSum(x, y, face, &shared);
}

double edgeTerm(double xa, double ya, double xb, double yb, const SlopingFace& face) {
    return edgeTermOf(xa, ya, xb, yb, face, -1, -1, nullptr);
}

// With r(x) = sqrt(q^2 + x^2), R(x) = sqrt(P*q^2 + x^2), H = sqrt(P*q^2):
//   integral dx [ ln((q + r)/|x|) - ln((H + R)/|x|)/sqrt(P) ] integrated by parts,
// the inner integrals over y from 0 to q of 1/sqrt(x^2+y^2) and of
// 1/sqrt(x^2 + P*y^2) (the face adds b^2*y^2 under the root).
double edgeFormParallelEdgeFaceAlongY(double xa, double xb, double q, double b) {
    const double P = 1.0 + b * b;
    const double sqrtP = std::sqrt(P);
    const double H = std::sqrt(P * (q * q));
    auto r = [q](double x) { return std::sqrt(q * q + x * x); };
    auto R = [P, q](double x) { return std::sqrt(P * (q * q) + x * x); };

    double e = q * std::log((xb + r(xb)) * (xa + R(xa)) / ((xb + R(xb)) * (xa + r(xa))));
    if (xb != 0.0) {
        e += xb * (std::log(std::fabs((r(xb) + q) / xb)) -
                   std::log(std::fabs((R(xb) + H) / xb)) / sqrtP);
    }
    if (xa != 0.0) {
        e -= xa * (std::log(std::fabs((r(xa) + q) / xa)) -
                   std::log(std::fabs((R(xa) + H) / xa)) / sqrtP);
    }
    return e;
}

// With K = 1 + a^2, r(x) = sqrt(q^2 + x^2), R(x) = sqrt(K*x^2 + q^2): the inner
// integrals over y from 0 to q are asinh(q/|x|) and asinh(q/(sqrt(K)*|x|)), the
// face adding a^2*x^2 under the root; their x integrals by parts.
double edgeFormParallelEdgeFaceAlongX(double xa, double xb, double q, double a) {
    const double K = 1.0 + a * a;
    const double sqrtK = std::sqrt(K);
    auto r = [q](double x) { return std::sqrt(q * q + x * x); };
    auto R = [K, q](double x) { return std::sqrt(K * (x * x) + q * q); };

    double e = q * (std::log((xb + r(xb)) / (xa + r(xa))) -
                    std::log((xb * sqrtK + R(xb)) / (xa * sqrtK + R(xa))) / sqrtK);
    if (xb != 0.0)
        e += xb * std::log((r(xb) + q) * sqrtK / (R(xb) + q));
    if (xa != 0.0)
        e -= xa * std::log((r(xa) + q) * sqrtK / (R(xa) + q));
    return e;
}

// Edge line y = m*x and face z = a*x + b*y both through the station: along
// every ray the integrand scales as 1/|x|, so the inner integral over y from 0
// to m*x is a constant,
//   asinh(m) - ln((lambda + sqrt(alpha))/rho)/sqrt(P)   (for x > 0),
// lambda = P*m + a*b, alpha = P*((b*m + a)^2 + m^2 + 1),
// rho = sqrt(P*(1 + a^2)) + a*b, P = 1 + b^2; it changes sign with x.
double edgeFormThroughStation(double xa, double xb, double m, double a, double b) {
    const double P = 1.0 + b * b;
    const double slope = b * m + a;  // the face's slope along the edge line
    const double lambda = P * m + a * b;
    const double alpha = P * (slope * slope + m * m + 1.0);
    const double rho = std::sqrt(P * (1.0 + a * a)) + a * b;
    return (std::log(m + std::sqrt(m * m + 1.0)) -
            std::log((lambda + std::sqrt(alpha)) / rho) / std::sqrt(P)) *
           (xb - xa) * signOf(1.0, xa + xb);
}

// E = EA - B.
// EA = integral dx integral_0^{m*x+q} dy / sqrt(x^2+y^2)
//    = integral dx [ ln(sqrt(x^2+Y^2) + Y) - ln|x| ],   Y = m*x + q.
// B  = integral dx integral_0^{Y} dy / sqrt(x^2+y^2+h^2): the quadratic under the
// root is P*y^2 + 2*b*(a*x+c)*y + x^2 + (a*x+c)^2, whose inner integral is
//   [ ln( sqrt(P*Q(y)) + P*y + b*(a*x+c) ) ]_{y=0}^{y=Y} / sqrt(P);
// the upper limit gives U and the lower limit V, both integrals of logarithms.
double edgeFormGeneral(double xa, double xb, double m, double q, double a, double b, double c) {
    return generalForm(PieceEnds{xa, xb}, m, q, a, b, c);
}

namespace {

double generalForm(const PieceEnds& ends, double m, double q, double a, double b, double c) {
    const double xa = ends.xa;
    const double xb = ends.xb;
    const double P = 1.0 + b * b;
    const double sqrtP = std::sqrt(P);

    // EA, which depends on the edge alone.
    double ea = 0.0;
    if (q > 0.0) {
        // sqrt(x^2 + Y^2) = sqrt((1+m^2)*x^2 + 2*m*q*x + q^2); the ln|x| part by parts.
        ea = edgeLogIntegral(1.0 + m * m, m * q, q * q, m, q, xa, xb, ArctangentTerm::None);
        if (xb != 0.0)
            ea += xb * (1.0 - logAbsAt(ends, xb, ends.vb));
        if (xa != 0.0)
            ea -= xa * (1.0 - logAbsAt(ends, xa, ends.va));
    } else {
        // Along a line through the station the inner integral is asinh(m) for x > 0.
        ea = (xb - xa) * std::log(std::sqrt(m * m + 1.0) + m);
    }

    // U: the upper limit y = m*x + q, where h = (b*m + a)*x + (b*q + c).
    const double slope = b * m + a;
    const double height = b * q + c;
    const double alphaU = P * (slope * slope + m * m + 1.0);
    const double betaU = P * (slope * height + m * q);
    const double gammaU = P * (height * height + q * q);
    const double lambdaU = a * b + P * m;
    const double muU = b * c + P * q;
    const double u =
        edgeLogIntegral(alphaU, betaU, gammaU, lambdaU, muU, xa, xb, ArctangentTerm::IfSignificant);

    if (c == 0.0) {
        // Face through the station (q > 0 here): at y = 0 the logarithm is
        // ln|(±rho0 + a*b)*x| with rho0 = sqrt((1+a^2)*P), integrated directly.
        const double rho0 = std::sqrt((1.0 + a * a) * P);
        double uPrime = u;
        if (xb != 0.0)
            uPrime -= xb * (std::log(std::fabs((signOf(rho0, xb) + a * b) * xb)) - 1.0);
        if (xa != 0.0)
            uPrime += xa * (std::log(std::fabs((signOf(rho0, xa) + a * b) * xa)) - 1.0);
        return ea - uPrime / sqrtP;
    }
    if (a == 0.0 && b == 0.0) {
        // Flat face z = c (P = 1): at y = 0 the logarithm is ln sqrt(x^2 + c^2),
        // whose integral is x*(ln sqrt(x^2+c^2) - 1) + c*arctan(x/c).
        double v = 0.0;
        if (xb != 0.0)
            v += flatFaceEnd(ends, xb, ends.vb, c);
        if (xa != 0.0)
            v -= flatFaceEnd(ends, xa, ends.va, c);
        if (q == 0.0 && xa + xb < 0.0)
            return v - u - ea;
        return ea - u + v;
    }
    // V: the lower limit y = 0, where the quadratic is P*((1+a^2)*x^2 + 2*a*c*x + c^2).
    double v = 0.0;
    if (ends.shared != nullptr) {
        PrismShared& shared = *ends.shared;
        const EdgeLogCoefficients& k = shared.lower(ends.reflection);
        const EdgeLogEnd endA =
            ends.va >= 0 ? shared.lowerEnd(ends.reflection, ends.va) : edgeLogEnd(k, xa, true);
        const EdgeLogEnd endB =
            ends.vb >= 0 ? shared.lowerEnd(ends.reflection, ends.vb) : edgeLogEnd(k, xb, true);
        v = edgeLogValue(k, endA, endB, true);
    } else {
        v = edgeLogIntegral(P * (1.0 + a * a), P * a * c, P * (c * c), a * b, b * c, xa, xb,
                            ArctangentTerm::Always);
    }
    const double bTerm = (u - v) / sqrtP;
    if (q == 0.0 && xa + xb < 0.0)
        return -(ea + bTerm);
    return ea - bTerm;
}

}  // namespace

// With T = (alpha*x + beta)/W = tan(phi) and t = tan(phi/2): the root is
// c6/cos(phi) with c6 = W/sqrt(alpha), and lambda*x + mu = k1*T + k0 with
// k1 = W*lambda/alpha, k0 = mu - lambda*beta/alpha; dx = (W/alpha)*dT. By parts,
// J = (W/alpha) * ( [L*T] - integral T*dL ), L = ln(c6/cos(phi) + k1*T + k0),
// and T*dL is a rational function of t that splits into the logarithmic,
// rational and arctangent terms below. The logarithm at the ends is taken of
// the absolute value; where the callers rely on a positive argument it is
// positive, and the two agree.
double edgeLogIntegral(double alpha, double beta, double gamma, double lambda, double mu, double xa,
                       double xb, ArctangentTerm arctangent) {
    const EdgeLogCoefficients k = edgeLogCoefficients(alpha, beta, gamma, lambda, mu);
    const bool arctangentTerm = withArctangent(k, arctangent);
    const EdgeLogEnd ea = edgeLogEnd(k, xa, arctangentTerm);
    const EdgeLogEnd eb = edgeLogEnd(k, xb, arctangentTerm);
    return edgeLogValue(k, ea, eb, arctangentTerm);
}

}  // namespace korvel::test
