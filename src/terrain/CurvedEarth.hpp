// The Earth about one station as a sphere, for the terrain beyond the reach
// of a plane: where a point of the terrain lies below the station's tangent
// plane, and where the spherical cap through the station lies.
//
// The sphere has the Gaussian mean radius of curvature at the station's
// latitude, sqrt(M N) of the GRS80 ellipsoid. The station frame's plan
// position of a node, (east, north) km, is read as its distance s along the
// sphere and its azimuth from the station; it is placed on the vertical
// through the sphere point at the station level, at plan distance
//     rho = (R + H0) sin(s / R)
// from the station (R the sphere's radius, H0 the station level), and a
// surface of elevation H lies there at the height above the station level
//     z(H, rho) = sqrt((R + H)^2 - rho^2) - (R + H0),
// the spheres' intersection with the vertical. Vertical prisms between two
// such surfaces hold exactly the volume of the shell between them over the
// prism's plan; the only approximation of the placement is that a node's
// elevation is taken on the vertical through its foot at the station level
// rather than along its own radius (at 150 km a point 1 km above the station
// level lies 24 m nearer the station than its vertical's foot).
//
// Conventions: lengths in km, elevations above sea level (the sphere).
#pragma once

namespace korvel::terrain {

// The radius of the Hayford-Bowie zone O, the standard outer reach of a
// terrain correction on the curved Earth, km.
inline constexpr double ZONE_O_RADIUS_KM = 166.735;

// The Gaussian mean radius of curvature of the GRS80 ellipsoid at a geodetic
// latitude (degrees), km: sqrt(M N) = a sqrt(1 - e^2) / (1 - e^2 sin^2 lat).
double gaussianRadiusKm(double latitudeDeg);

class CurvedEarth {
  public:
    // radiusKm: the sphere's radius; stationLevelKm: the station level
    // (the base of the station's prisms), km above sea level.
    CurvedEarth(double radiusKm, double stationLevelKm);

    // The plan distance rho over the arc distance s, for a node s km from
    // the station along the sphere (1 at the station).
    double planScale(double arcKm) const;

    // The height z(H, rho) above the station level of the surface of
    // elevation H at plan distance rho (written without cancellation).
    double heightAbove(double elevationKm, double planKm) const;

    // How fast that height grows with the elevation, dz/dH, at plan
    // distance rho (1 at the station).
    double heightPerElevation(double elevationKm, double planKm) const;

    double radiusKm() const { return radius_; }
    double stationLevelKm() const { return level_; }

  private:
    double radius_;
    double level_;
};

}  // namespace korvel::terrain
