#!/usr/bin/env python3
"""Writes the worked example survey of examples/: STATION.TST, TERRAIN.TST and DEFAULT.CFG.

The terrain is synthetic but shaped like a real coastal survey area: a ridge and a rounded hill
inland, a valley cutting between them, and land sloping east to a wiggling coastline with a sea
floor down to 150 m offshore, plus a few metres of noise. Heights are in metres above sea level.

The irregularly spaced elevation file holds a few thousand points in geographic coordinates
(latitude, longitude positive west, elevation in metres), so it serves the geographic stations.
Geographic positions are laid out on the ground, kilometres east and north of the centre of the
area along the geodesic (tools/geodesic.py), and the geographic grids true to north around
their stations.
Its positions are read in each station's own unit, so the stations in metres, feet and
kilometres, which lie far away in their own coordinates, take none of its points and use their
grids. Run it again to rebuild the files: python3 tools/make_example_survey.py
"""
import math
import os
import random

import geodesic

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "examples")

rng = random.Random(1866)


def terrain(e, n):
    """Height in metres at e km east and n km north of the centre of the survey area."""
    coast = 9.0 + 1.5 * math.sin(n / 3.0)
    h = 28.0 * (coast - e)                                         # land sloping east to the sea
    h += 420.0 * math.exp(-((e + 3.0) ** 2 + (n - 2.0) ** 2) / 6.0)   # rounded hill
    h += 260.0 * math.exp(-((e + 7.0) ** 2 / 30.0 + (n + 4.0) ** 2 / 3.0))  # east-west ridge
    if e < coast:
        h -= 90.0 * math.exp(-((n - 0.35 * e + 1.0) ** 2) / 1.2)    # valley
    return max(h, -150.0)


def noisy(h):
    return h + rng.uniform(-3.0, 3.0)


# Centre of the geographic survey area (longitude positive west). Positions e km east and
# n km north of it are placed on the ground along the geodesic at that bearing.
CENTRE_LAT, CENTRE_LON = 45.40, 75.60


def to_geographic(e, n):
    """Latitude and longitude (positive west) of the point e km east and n km north of the centre."""
    return geodesic.offset(CENTRE_LAT, CENTRE_LON, e, n)


def grid_offsets(grid_type, alpha=0.0):
    """Plane offsets (km) of the grid points from the station, in file order."""
    c, s = 0.5 * math.cos(alpha), 0.5 * math.sin(alpha)
    corner = (-5.5 * (c + s), -5.5 * (s - c))

    def outer(i, j):
        return corner[0] + (i - 1) * c + (j - 1) * s, corner[1] + (i - 1) * s - (j - 1) * c

    points = []
    for j in range(1, 13):
        if grid_type == 1 or j < 5 or j > 8:
            points += [outer(i, j) for i in range(1, 13)]
            continue
        points += [outer(i, j) for i in range(1, 5)]
        # Inner origin: outer point (4, J) moved 0.3125 along the row and 0.1875 toward north.
        fx = corner[0] + 3 * c + (j - 1) * s + 0.625 * c - 0.375 * s
        fy = corner[1] + 3 * s - (j - 1) * c + 0.625 * s + 0.375 * c
        for k in range(1, 5):
            points += [(fx + (m - 1) * c / 4 + (k - 1) * s / 4, fy + (m - 1) * s / 4 - (k - 1) * c / 4)
                       for m in range(1, 17)]
        points += [outer(i, j) for i in range(9, 13)]
    return points, corner


def grid_lines(heights):
    values = ["%6d" % round(h) for h in heights]
    return ["".join(values[k:k + 12]) for k in range(0, len(values), 12)]


def station(ident, x, y, elevation, radius, unit, elev_unit, grid_type, gx, gy, heights=()):
    lines = [ident[:80]]
    lines.append("%.6f %.6f %.1f %.1f %d %d" % (x, y, elevation, radius, unit, elev_unit))
    lines.append("%d %.6f %.6f" % (grid_type, gx, gy))
    if grid_type:
        lines += grid_lines(heights)
    return lines


def geographic_station(ident, e, n, radius, grid_type=0, elevation=None):
    lat, lon = to_geographic(e, n)
    z = terrain(e, n) if elevation is None else elevation
    if not grid_type:
        return station(ident, lat, lon, z, radius, 3, 1, 0, lat, lon)
    offsets, corner = grid_offsets(grid_type)
    # The grid's corner on the ground, true to north from the station.
    glat, glon = geodesic.offset(lat, lon, corner[0], corner[1])
    heights = [noisy(terrain(e + dx, n + dy)) for dx, dy in offsets]
    return station(ident, lat, lon, z, radius, 3, 1, grid_type, glat, glon, heights)


def local_station(ident, unit, km_per_unit, x_km, y_km, e, n, radius_km, grid_type, alpha=0.0,
                  elev_unit=1, corner_scale=1.0):
    """A station in a local plane coordinate system; its grid samples the terrain around (e, n)."""
    offsets, corner = grid_offsets(grid_type, alpha)
    to_elev = 1.0 if elev_unit == 1 else 1.0 / 0.3048
    heights = [noisy(terrain(e + dx, n + dy)) * to_elev for dx, dy in offsets]
    return station(ident, x_km / km_per_unit, y_km / km_per_unit, terrain(e, n) * to_elev,
                   radius_km / km_per_unit, unit, elev_unit, grid_type,
                   (x_km + corner[0] * corner_scale) / km_per_unit,
                   (y_km + corner[1] * corner_scale) / km_per_unit, heights)


def main():
    os.makedirs(OUT, exist_ok=True)
    stations = []
    stations += geographic_station("GEO-01  HILL SUMMIT, GRID TYPE 1, GEOGRAPHIC", -3.0, 2.0, 8.0, 1)
    stations += geographic_station("GEO-02  SEA FLOOR OFF THE EAST COAST", 11.5, -1.0, 6.0,
                                   elevation=round(terrain(11.5, -1.0)))
    stations += geographic_station("GEO-03  VALLEY FLOOR", -1.0, -1.3, 10.0)
    stations += local_station("M-04    RIDGE FLANK, METRES, ROTATED GRID TYPE 2", 1, 0.001,
                              512.345, 5027.4, -7.0, -2.8, 4.0, 2, alpha=math.radians(12.0))
    stations += local_station("FT-05   HILL FOOT, FEET, GRID TYPE 1", 2, 0.0003048,
                              1640000 * 0.0003048, 16400000 * 0.0003048, -1.0, 4.5, 3.6576, 1,
                              elev_unit=2)
    stations += local_station("M-06    GRID CORNER MISPLACED", 1, 0.001, 515.0, 5030.0,
                              2.0, 0.0, 4.0, 1, corner_scale=1.2)
    stations += local_station("KM-07   COASTAL PLAIN, KILOMETRES, GRID TYPE 1", 4, 1.0,
                              300.0, 4100.0, 6.0, 3.0, 3.5, 1)
    with open(os.path.join(OUT, "STATION.TST"), "w", newline="\r\n") as f:
        f.write("\n".join(stations) + "\n")

    # Irregularly spaced elevations: random positions over the area, denser inland.
    records = []
    while len(records) < 3200:
        e, n = rng.uniform(-16.0, 16.0), rng.uniform(-16.0, 16.0)
        if e > 10.0 and rng.random() < 0.5:
            continue  # fewer soundings offshore
        lat, lon = to_geographic(e, n)
        records.append("%10.6f %11.6f %8.1f" % (lat, lon, noisy(terrain(e, n))))
    with open(os.path.join(OUT, "TERRAIN.TST"), "w", newline="\r\n") as f:
        f.write("\n".join(records) + "\n")

    blank = " " * 40
    cfg = [("STATION.TST" + blank)[:40], ("TERRAIN.TST" + blank)[:40], ("SUMMARY.LST" + blank)[:40],
           "%5d%5d%5d" % (0, 0, 0)] + ["".join("%5d" % 32 for _ in range(10))] * 3 + \
          ["%10.3f" % 2.67, "%10.3f" % 1.03]
    with open(os.path.join(OUT, "DEFAULT.CFG"), "w", newline="\r\n") as f:
        f.write("\n".join(cfg) + "\n")


if __name__ == "__main__":
    main()
