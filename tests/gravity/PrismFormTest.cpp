#include "gravity/PrismForm.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "gravity/PrismKernel.hpp"

namespace korvel {
namespace {

using prismkernel::PrismForm;

// Prisms of every kind the summation meets and some it should never meet:
// triangles of 1 m to 5 km at 10 m to 60 km from the station, with the
// station as one, two or three vertices, heights of zero, of one sign or
// both, and coordinates that are zero of either sign, infinite or not a
// number.
std::vector<double> testPrisms(std::size_t count) {
    std::mt19937_64 random(12);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> logScale(-3.0, 1.8);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> prisms;  // 9 values a prism: x0 x1 x2 y0 y1 y2 z0 z1 z2
    for (std::size_t p = 0; p < count; ++p) {
        const double distance = std::pow(10.0, logScale(random));
        const double size = distance * std::pow(10.0, -3.0 * (unit(random) + 1.0) / 2.0);
        const double cx = distance * unit(random), cy = distance * unit(random);
        double v[9];
        for (int k = 0; k < 3; ++k) {
            v[k] = cx + size * unit(random);
            v[3 + k] = cy + size * unit(random);
            v[6 + k] = 0.5 * unit(random);
        }
        switch (p % 13) {
            case 0:  // the station as a vertex
                v[p % 3] = 0.0, v[3 + p % 3] = 0.0, v[6 + p % 3] = 0.0;
                break;
            case 1:  // two vertices at the station
                v[0] = v[1] = v[3] = v[4] = v[6] = v[7] = 0.0;
                break;
            case 2:  // flat
                v[6] = v[7] = v[8] = 0.0;
                break;
            case 3:  // the station in plan only, and negative zeros
                v[0] = -0.0, v[3] = 0.0;
                break;
            case 4:
                v[6] = -0.0, v[7] = 0.0, v[8] = 0.0;
                break;
            case 5:  // not a number or infinite somewhere
                v[random() % 9] = random() % 2 == 0 ? nan : (random() % 2 == 0 ? inf : -inf);
                break;
            case 6:  // the station as a vertex, the rest flat
                v[0] = v[3] = v[6] = 0.0, v[7] = v[8] = 0.0;
                break;
            default:
                break;
        }
        prisms.insert(prisms.end(), v, v + 9);
    }
    return prisms;
}

// Four at a time with AVX2, the forms are those chosen one prism at a time,
// for every kind of prism; the prisms reach every form.
TEST(PrismForm, FourAtATimeAsOneAtATime) {
    if (!kernelPathAvailable(KernelPath::Avx2))
        GTEST_SKIP() << "this processor has no AVX2";
    const std::size_t count = 200000;
    const std::vector<double> prisms = testPrisms(count);
    std::vector<double> lanes[9];
    for (int k = 0; k < 9; ++k) {
        for (std::size_t p = 0; p < count; ++p)
            lanes[k].push_back(prisms[9 * p + k]);
    }
    const prismkernel::PrismLanes view{{lanes[0].data(), lanes[1].data(), lanes[2].data()},
                                       {lanes[3].data(), lanes[4].data(), lanes[5].data()},
                                       {lanes[6].data(), lanes[7].data(), lanes[8].data()}};
    std::vector<PrismForm> forms(count);
    prismkernel::prismFormsAvx2(view, forms.data(), count);
    std::set<int> seen;
    for (std::size_t p = 0; p < count; ++p) {
        const double* v = &prisms[9 * p];
        const PrismForm one = prismkernel::prismForm(v, v + 3, v + 6);
        ASSERT_EQ(forms[p].form, one.form) << "prism " << p;
        ASSERT_EQ(forms[p].stationVertex, one.stationVertex) << "prism " << p;
        seen.insert(one.form);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(prismkernel::FORM_COUNT));
}

}  // namespace
}  // namespace korvel
