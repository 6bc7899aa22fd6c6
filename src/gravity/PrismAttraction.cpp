#include "PrismAttraction.hpp"

#include <cmath>

namespace korvel {

namespace {

// |p| when w >= 0, -|p| when w < 0 (a negative zero counts as >= 0).
double signOf(double p, double w) {
    return w >= 0.0 ? std::fabs(p) : -std::fabs(p);
}

// The value itself, or exactly 0 when its magnitude is below ZERO_TOLERANCE.
double zeroIfTiny(double value) {
    return std::fabs(value) < ZERO_TOLERANCE ? 0.0 : value;
}

// The strip integral E of an edge from xa to xb on the line y = m*x + q,
// q >= 0, under the face a*x + b*y + c (b already reflected with the strip),
// choosing the form in this order: the edge on the x axis (nothing), an edge
// parallel to the x axis under a face z = b*y or z = a*x, an edge line and a
// face both through the station, the general form.
double stripIntegral(double xa, double xb, double m, double q, double a, double b, double c) {
    if (m == 0.0 && q == 0.0)
        return 0.0;
    if (m == 0.0 && a == 0.0 && c == 0.0)
        return edgeFormParallelEdgeFaceAlongY(xa, xb, q, b);
    if (m == 0.0 && b == 0.0 && c == 0.0)
        return edgeFormParallelEdgeFaceAlongX(xa, xb, q, a);
    if (q == 0.0 && c == 0.0)
        return edgeFormThroughStation(xa, xb, m, a, b);
    return edgeFormGeneral(xa, xb, m, q, a, b, c);
}

}  // namespace

double prismAttraction(const double x[3], const double y[3], const double z[3]) {
    if (z[0] == 0.0 && z[1] == 0.0 && z[2] == 0.0)
        return 0.0;

    // Twice the signed plan area, from the cross products of the vertex pairs.
    const double w1 = x[1] * y[2] - x[2] * y[1];
    const double w2 = x[2] * y[0] - x[0] * y[2];
    const double w3 = x[0] * y[1] - x[1] * y[0];
    const double d = w1 + w2 + w3;
    if (std::fabs(d) < ZERO_TOLERANCE)
        return 0.0;

    // The plane z = a*x + b*y + c through the three vertices (Cramer's rule).
    const double a = ((y[1] - y[2]) * z[0] + (y[2] - y[0]) * z[1] + (y[0] - y[1]) * z[2]) / d;
    const double b = ((x[2] - x[1]) * z[0] + (x[0] - x[2]) * z[1] + (x[1] - x[0]) * z[2]) / d;
    const double c = (z[0] * w1 + z[1] * w2 + z[2] * w3) / d;
    if (std::fabs(a) < ZERO_TOLERANCE && std::fabs(b) < ZERO_TOLERANCE &&
        std::fabs(c) < ZERO_TOLERANCE) {
        return 0.0;
    }
    // Tiny coefficients count as exactly zero for all three edges, so that the
    // special forms are chosen for faces parallel to an axis or through the station.
    const SlopingFace face{zeroIfTiny(a), zeroIfTiny(b), zeroIfTiny(c)};

    double sum = 0.0;
    // The edges from vertex i to vertex i + 1, the last one back to the first.
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        sum += edgeTerm(x[i], y[i], x[j], y[j], face);
    }
    return std::fabs(sum);
}

double edgeTerm(double xa, double ya, double xb, double yb, const SlopingFace& face) {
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
        return stripIntegral(xa, 0.0, m, q, face.a, face.b, face.c) +
               stripIntegral(0.0, xb, m, q, face.a, face.b, face.c);
    }

    // Reflect in the x axis so that the strip lies above it: y -> -y turns the
    // face slope b into -b and the orientation of the strip into its opposite.
    double b = face.b;
    double s = 1.0;
    if (q < 0.0) {
        q = -q;
        m = -m;
        b = -face.b;
        s = -1.0;
    }
    return s * stripIntegral(xa, xb, m, q, face.a, b, face.c);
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
    const double P = 1.0 + b * b;
    const double sqrtP = std::sqrt(P);

    // EA.
    double ea = 0.0;
    if (q > 0.0) {
        // sqrt(x^2 + Y^2) = sqrt((1+m^2)*x^2 + 2*m*q*x + q^2); the ln|x| part by parts.
        ea = edgeLogIntegral(1.0 + m * m, m * q, q * q, m, q, xa, xb, ArctangentTerm::NONE);
        if (xb != 0.0)
            ea += xb * (1.0 - std::log(std::fabs(xb)));
        if (xa != 0.0)
            ea -= xa * (1.0 - std::log(std::fabs(xa)));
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
    const double u = edgeLogIntegral(alphaU, betaU, gammaU, lambdaU, muU, xa, xb,
                                     ArctangentTerm::IF_SIGNIFICANT);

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
            v += xb * (std::log(std::sqrt(xb * xb + c * c)) - 1.0) + c * std::atan(xb / c);
        if (xa != 0.0)
            v -= xa * (std::log(std::sqrt(xa * xa + c * c)) - 1.0) + c * std::atan(xa / c);
        if (q == 0.0 && xa + xb < 0.0)
            return v - u - ea;
        return ea - u + v;
    }
    // V: the lower limit y = 0, where the quadratic is P*((1+a^2)*x^2 + 2*a*c*x + c^2).
    const double v = edgeLogIntegral(P * (1.0 + a * a), P * a * c, P * (c * c), a * b, b * c, xa,
                                     xb, ArctangentTerm::ALWAYS);
    const double bTerm = (u - v) / sqrtP;
    if (q == 0.0 && xa + xb < 0.0)
        return -(ea + bTerm);
    return ea - bTerm;
}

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
    const double W = std::sqrt(gamma * alpha - beta * beta);
    const double c6 = std::sqrt((gamma * alpha - beta * beta) / alpha);
    const double k1 = W * lambda / alpha;
    const double k0 = mu - lambda * beta / alpha;

    struct EndValues {
        double L;  // the logarithm at the end
        double T;  // tan(phi)
        double t;  // tan(phi/2)
    };
    auto endValues = [&](double x) {
        const double phi = std::atan2(alpha * x + beta, W);
        const double T = (alpha * x + beta) / W;
        const double L = std::log(std::fabs(c6 / std::cos(phi) + k1 * T + k0));
        return EndValues{L, T, std::tan(phi / 2.0)};
    };
    const EndValues ea = endValues(xa);
    const EndValues eb = endValues(xb);
    const double ta = ea.t;
    const double tb = eb.t;

    const double D = c6 * c6 - k1 * k1;
    const double delta = std::sqrt(std::fabs(c6 * c6 - k1 * k1 - k0 * k0));
    const double g = c6 - k0;

    double jRaw = eb.L * eb.T - ea.L * ea.T;
    jRaw += (k0 / (k1 + c6)) * std::log((1.0 - ta) / (1.0 - tb)) -
            (k0 / (c6 - k1)) * std::log((1.0 + ta) / (1.0 + tb));
    jRaw += 2.0 * (ta / (1.0 - ta * ta) - tb / (1.0 - tb * tb));
    jRaw += (k1 * k0 / D) *
            std::log(((g * ta + 2.0 * k1) * ta + c6 + k0) / ((g * tb + 2.0 * k1) * tb + c6 + k0));
    const bool withArctangent =
        arctangent == ArctangentTerm::ALWAYS ||
        (arctangent == ArctangentTerm::IF_SIGNIFICANT && delta > ZERO_TOLERANCE);
    if (withArctangent) {
        jRaw += -(2.0 * c6 * delta / D) *
                (std::atan2(g * ta + k1, delta) - std::atan2(g * tb + k1, delta));
    }
    return jRaw * W / alpha;
}

}  // namespace korvel
