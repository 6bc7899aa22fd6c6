// An independent geodesic for the projection tests: Vincenty's direct solution
// on Clarke 1866 (T. Vincenty, Survey Review 23 (176), 1975, eqs. 1-8), good to
// well under a millimetre over the kilometres of a station's grid and radius.
#pragma once

#include <cmath>
#include <numbers>

namespace korvel::test {

// Clarke 1866 semi-major and semi-minor axes, km.
inline constexpr double CLARKE_1866_A_KM = 6378.2064;
inline constexpr double CLARKE_1866_B_KM = 6356.5838;

struct LatLon {
    double latitude;   // degrees north
    double longitude;  // degrees, POSITIVE WEST, within -180..180
};

// The point `distanceKm` along the geodesic from `from` that leaves it at
// azimuth `azimuthDegrees` (clockwise from true north).
inline LatLon geodesicDirect(LatLon from, double azimuthDegrees, double distanceKm) {
    constexpr double DEG = std::numbers::pi / 180.0;
    constexpr double a = CLARKE_1866_A_KM;
    constexpr double b = CLARKE_1866_B_KM;
    constexpr double f = (a - b) / a;
    const double alpha1 = azimuthDegrees * DEG;
    const double sinAlpha1 = std::sin(alpha1);
    const double cosAlpha1 = std::cos(alpha1);
    const double tanU1 = (1.0 - f) * std::tan(from.latitude * DEG);
    const double cosU1 = 1.0 / std::sqrt(1.0 + tanU1 * tanU1);
    const double sinU1 = tanU1 * cosU1;
    const double sigma1 = std::atan2(tanU1, cosAlpha1);
    const double sinAlpha = cosU1 * sinAlpha1;
    const double cos2Alpha = 1.0 - sinAlpha * sinAlpha;
    const double u2 = cos2Alpha * (a * a - b * b) / (b * b);
    const double bigA = 1.0 + u2 / 16384.0 * (4096.0 + u2 * (-768.0 + u2 * (320.0 - 175.0 * u2)));
    const double bigB = u2 / 1024.0 * (256.0 + u2 * (-128.0 + u2 * (74.0 - 47.0 * u2)));
    double sigma = distanceKm / (b * bigA);
    double cos2SigmaM = 0.0;
    for (int i = 0; i < 20; ++i) {
        cos2SigmaM = std::cos(2.0 * sigma1 + sigma);
        const double sinSigma = std::sin(sigma);
        const double cosSigma = std::cos(sigma);
        const double deltaSigma =
            bigB * sinSigma *
            (cos2SigmaM + bigB / 4.0 *
                              (cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM) -
                               bigB / 6.0 * cos2SigmaM * (-3.0 + 4.0 * sinSigma * sinSigma) *
                                   (-3.0 + 4.0 * cos2SigmaM * cos2SigmaM)));
        sigma = distanceKm / (b * bigA) + deltaSigma;
    }
    cos2SigmaM = std::cos(2.0 * sigma1 + sigma);
    const double sinSigma = std::sin(sigma);
    const double cosSigma = std::cos(sigma);
    const double tmp = sinU1 * sinSigma - cosU1 * cosSigma * cosAlpha1;
    const double lat2 = std::atan2(sinU1 * cosSigma + cosU1 * sinSigma * cosAlpha1,
                                   (1.0 - f) * std::sqrt(sinAlpha * sinAlpha + tmp * tmp));
    const double lambda =
        std::atan2(sinSigma * sinAlpha1, cosU1 * cosSigma - sinU1 * sinSigma * cosAlpha1);
    const double c = f / 16.0 * cos2Alpha * (4.0 + f * (4.0 - 3.0 * cos2Alpha));
    const double bigL =
        lambda -
        (1.0 - c) * f * sinAlpha *
            (sigma +
             c * sinSigma * (cos2SigmaM + c * cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)));
    // East is negative in the west-positive convention.
    double longitude = from.longitude - bigL / DEG;
    if (longitude > 180.0)
        longitude -= 360.0;
    if (longitude < -180.0)
        longitude += 360.0;
    return {lat2 / DEG, longitude};
}

}  // namespace korvel::test
