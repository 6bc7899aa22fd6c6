#!/usr/bin/env python3
"""Checks korvel-batch's map by the positions of its geographic stations.

For every pair of stations that results.csv gives a latitude and longitude,
the map's offset between their discs (on the scale of its scale bar) has the
length and the direction of the geodesic between them on WGS 84 (Vincenty's
inverse formula, computed here): within 0.3 % of the length and 0.25 degrees
of the direction, the most by which a plane map of a survey of 50 km can
depart from the Earth away from its centre. Prints the pairs it checked.

    check_map_positions.py MAP.svg RESULTS.csv
"""
import csv
import math
import re
import sys


def inverse(lat1, lon1, lat2, lon2):
    """Length (km) and azimuth (degrees from north) of the geodesic on WGS 84."""
    a, f = 6378137.0, 1 / 298.257223563
    b = a * (1 - f)
    L = math.radians(lon2 - lon1)
    U1 = math.atan((1 - f) * math.tan(math.radians(lat1)))
    U2 = math.atan((1 - f) * math.tan(math.radians(lat2)))
    sinU1, cosU1, sinU2, cosU2 = math.sin(U1), math.cos(U1), math.sin(U2), math.cos(U2)
    lam = L
    for _ in range(200):
        sinLam, cosLam = math.sin(lam), math.cos(lam)
        sinSigma = math.hypot(cosU2 * sinLam, cosU1 * sinU2 - sinU1 * cosU2 * cosLam)
        if sinSigma == 0:
            return 0.0, 0.0
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLam
        sigma = math.atan2(sinSigma, cosSigma)
        sinAlpha = cosU1 * cosU2 * sinLam / sinSigma
        cosSqAlpha = 1 - sinAlpha ** 2
        cos2SigmaM = cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha if cosSqAlpha else 0.0
        C = f / 16 * cosSqAlpha * (4 + f * (4 - 3 * cosSqAlpha))
        previous = lam
        lam = L + (1 - C) * f * sinAlpha * (
            sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM ** 2)))
        if abs(lam - previous) < 1e-13:
            break
    uSq = cosSqAlpha * (a * a - b * b) / (b * b)
    A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)))
    B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)))
    dSigma = B * sinSigma * (cos2SigmaM + B / 4 * (cosSigma * (-1 + 2 * cos2SigmaM ** 2) -
                             B / 6 * cos2SigmaM * (-3 + 4 * sinSigma ** 2) * (-3 + 4 * cos2SigmaM ** 2)))
    s = b * A * (sigma - dSigma)
    azimuth = math.degrees(math.atan2(cosU2 * math.sin(lam),
                                      cosU1 * sinU2 - sinU1 * cosU2 * math.cos(lam)))
    return s / 1000.0, azimuth


def main():
    svg = open(sys.argv[1], encoding="utf-8").read()
    discs = {}
    for m in re.finditer(r'<circle class="station" cx="([-0-9.]+)" cy="([-0-9.]+)"[^>]*><title>'
                         r'(?:\S+ )?station (\d+) ', svg):
        discs[int(m.group(3))] = (float(m.group(1)), float(m.group(2)))
    bar = re.search(r'<g stroke="#222" stroke-width="1.5"><line x1="([-0-9.]+)" y1="[-0-9.]+" '
                    r'x2="([-0-9.]+)"', svg)
    km = re.search(r'>([0-9.e+]+) km</text>', svg)
    if not bar or not km:
        sys.exit("the map has no scale bar")
    per_km = (float(bar.group(2)) - float(bar.group(1))) / float(km.group(1))
    places = {}
    with open(sys.argv[2], newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            if row["latitude"] and int(row["station"]) in discs:
                places[int(row["station"])] = (float(row["latitude"]), float(row["longitude"]))
    numbers = sorted(places)
    if len(numbers) < 2:
        sys.exit("fewer than two geographic stations on the map")
    failed = False
    for i, p in enumerate(numbers):
        for q in numbers[i + 1:]:
            length, azimuth = inverse(*places[p], *places[q])
            (x1, y1), (x2, y2) = discs[p], discs[q]
            east, north = (x2 - x1) / per_km, (y1 - y2) / per_km
            drawn_length = math.hypot(east, north)
            drawn_azimuth = math.degrees(math.atan2(east, north))
            turn = (drawn_azimuth - azimuth + 180) % 360 - 180
            ok = abs(drawn_length - length) <= 0.003 * length + 0.002 and abs(turn) <= 0.25
            failed |= not ok
            print(f"stations {p} -> {q}: {length:.3f} km at {azimuth:.2f} deg; "
                  f"drawn {drawn_length:.3f} km at {drawn_azimuth:.2f} deg{'' if ok else '  WRONG'}")
    sys.exit(1 if failed else 0)


main()
