#include "surface/Orientation.hpp"

#include <array>
#include <cmath>

namespace korvel {
namespace {

// Relative error bound of the floating-point determinant: (3 + 16 eps) eps
// with eps = 2^-53, as derived for this expression by Shewchuk (1997).
constexpr double ORIENTATION_ERROR_BOUND = 3.3306690738754716e-16;

// Exact sum of two doubles as a + b = s + err (Knuth's two-sum).
void twoSum(double a, double b, double& s, double& err) {
    s = a + b;
    const double bVirtual = s - a;
    const double aVirtual = s - bVirtual;
    err = (a - aVirtual) + (b - bVirtual);
}

// An exact sum of doubles kept as non-overlapping components in increasing
// order of magnitude; its sign is that of its largest non-zero component.
class Expansion {
  public:
    // Adds one double exactly (Shewchuk's grow-expansion with zero
    // elimination).
    void add(double b) {
        double q = b;
        int kept = 0;
        for (int i = 0; i < size_; ++i) {
            double h = 0.0;
            twoSum(q, parts_[i], q, h);
            if (h != 0.0)
                parts_[kept++] = h;
        }
        if (q != 0.0)
            parts_[kept++] = q;
        size_ = kept;
    }
    // Adds the exact product a * b as its rounded value and rounding error.
    void addProduct(double a, double b) {
        const double product = a * b;
        add(std::fma(a, b, -product));
        add(product);
    }
    int sign() const {
        if (size_ == 0)
            return 0;
        return parts_[size_ - 1] > 0.0 ? 1 : -1;
    }

  private:
    std::array<double, 16> parts_{};
    int size_ = 0;
};

// Whether d = a - b, as rounded, is the exact difference (Knuth's two-sum
// of a and -b with a zero error).
bool differenceIsExact(double a, double b, double d) {
    double s = 0.0;
    double err = 0.0;
    twoSum(a, -b, s, err);
    return s == d && err == 0.0;
}

}  // namespace

int orientationSign(double ax, double ay, double bx, double by, double cx, double cy) {
    const double left = (ax - cx) * (by - cy);
    const double right = (ay - cy) * (bx - cx);
    const double det = left - right;
    const double bound = ORIENTATION_ERROR_BOUND * (std::fabs(left) + std::fabs(right));
    if (det > bound)
        return 1;
    if (-det > bound)
        return -1;

    // Too close to call in floating point. Where the differences are exact
    // (their rounding errors are zero, as for points on a lattice, where
    // this case is common: collinear points), the determinant is
    // acx bcy - acy bcx of those differences, two exact products.
    const double acx = ax - cx;
    const double bcx = bx - cx;
    const double acy = ay - cy;
    const double bcy = by - cy;
    if (differenceIsExact(ax, cx, acx) && differenceIsExact(bx, cx, bcx) &&
        differenceIsExact(ay, cy, acy) && differenceIsExact(by, cy, bcy)) {
        Expansion exact;
        exact.addProduct(acx, bcy);
        exact.addProduct(-acy, bcx);
        return exact.sign();
    }

    // Otherwise the determinant expands into six
    // products of input coordinates,
    //   ax by - ax cy + bx cy - bx ay + cx ay - cx by,
    // each exact as two doubles, and their sum is formed exactly.
    Expansion sum;
    sum.addProduct(ax, by);
    sum.addProduct(-ax, cy);
    sum.addProduct(bx, cy);
    sum.addProduct(-bx, ay);
    sum.addProduct(cx, ay);
    sum.addProduct(-cx, by);
    return sum.sign();
}

}  // namespace korvel
