// Prisms shared by the tests of the two evaluations of the attraction (the
// program's kernel and the edge-strip closed form): the prism type, its
// vertex-order, mirror and other symmetry images, and the reference values of
// the integral.
#pragma once

#include <string>
#include <vector>

namespace korvel::test {

// A prism of triangular plan: vertices (x, y) km from the station, its top
// z km above the station level at each vertex.
struct Prism {
    double x[3];
    double y[3];
    double z[3];
    const char* what;
};

// Mirror image of the face in the station level.
inline Prism mirrored(Prism p) {
    for (double& z : p.z)
        z = -z;
    return p;
}

// The same prism with its vertices in the opposite order.
inline Prism reversed(const Prism& p) {
    return {{p.x[2], p.x[1], p.x[0]}, {p.y[2], p.y[1], p.y[0]}, {p.z[2], p.z[1], p.z[0]}, p.what};
}

// A prism seen otherwise, with what was done to it.
struct PrismImage {
    Prism prism;
    std::string how;
};

// The images of a prism that have its attraction: its vertices in each of
// the six orders, its face mirrored in the station level, its plan reflected
// in x and in y, and turned a quarter (edges parallel to x become parallel
// to y).
inline std::vector<PrismImage> symmetryImages(const Prism& p) {
    std::vector<PrismImage> images;
    const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}, {1, 0, 2}, {0, 2, 1}};
    for (const auto& o : orders) {
        images.push_back(
            {{{p.x[o[0]], p.x[o[1]], p.x[o[2]]},
              {p.y[o[0]], p.y[o[1]], p.y[o[2]]},
              {p.z[o[0]], p.z[o[1]], p.z[o[2]]},
              p.what},
             "order " + std::to_string(o[0]) + std::to_string(o[1]) + std::to_string(o[2])});
    }
    images.push_back({mirrored(p), "face mirrored"});
    Prism flippedX = p;
    Prism flippedY = p;
    Prism rotated = p;
    for (int i = 0; i < 3; ++i) {
        flippedX.x[i] = -p.x[i];
        flippedY.y[i] = -p.y[i];
        rotated.x[i] = -p.y[i];
        rotated.y[i] = p.x[i];
    }
    images.push_back({flippedX, "x reflected"});
    images.push_back({flippedY, "y reflected"});
    images.push_back({rotated, "rotated"});
    return images;
}

// Reference values of this integral, to 15 digits.
struct ReferencePrism {
    Prism prism;
    double expected;
};
inline constexpr ReferencePrism REFERENCE_PRISMS[] = {
    {{{0, 1, 0}, {0, 0, 1}, {0.1, 0.1, 0.1}, "flat face 0.1 above, station a vertex"},
     0.147120944914614},
    {{{0, 1, 0}, {0, 0, 1}, {0, 0.2, 0.1}, "sloping face through the station"}, 0.0224234064041829},
    {{{-1, 2, 0.5}, {-1, -0.5, 2}, {0.3, 0.5, 0.1}, "triangle around the station"},
     1.50138719185513},
};

// The small distant prism, given to 6 digits: 9.06574e-06 (long-double
// quadrature: 9.0657406899885e-06). Its plan and top integrals would cancel
// to 2e-4 of their size.
inline constexpr Prism DISTANT_PRISM{
    {10, 11, 10}, {0, 0, 1}, {0.2, 0.2, 0.2}, "small distant prism"};
inline constexpr double DISTANT_PRISM_VALUE = 9.06574e-06;

}  // namespace korvel::test
