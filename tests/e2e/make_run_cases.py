#!/usr/bin/env python3
"""Writes the input files of the run_* end-to-end cases (station files, elevation files,
DEFAULT.CFG and console input). Expected outputs come from tests/e2e/bless.sh, to be read
against the program's texts before they are committed."""
import os, math, random, sys
C = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import geodesic
written_cases = set()
def w(path, text, crlf=True):
    written_cases.add(os.path.relpath(path, C).split(os.sep)[0])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\r\n" if crlf else "\n") as f:
        f.write(text)
def cfg(station="STATION.DAT", elev="ELEV.DAT", summary="SUMMARY.LST", codes=True):
    pad = lambda s: (s + " " * 40)[:40]
    if codes:
        counts, c1, c2, c3 = (2, 1, 1), [27, 64] + [32] * 8, [15] + [32] * 9, [18] + [32] * 9
    else:
        counts, c1, c2, c3 = (0, 0, 0), [32] * 10, [32] * 10, [32] * 10
    lines = [pad(station), pad(elev), pad(summary), "".join("%5d" % c for c in counts)]
    lines += ["".join("%5d" % c for c in s) for s in (c1, c2, c3)]
    lines += ["%10.3f" % 2.67, "%10.3f" % 1.03]
    return "\n".join(lines) + "\n"
def hills(e, n):
    return 200 + 150 * math.exp(-((e - 1.0) ** 2 + (n - 0.5) ** 2) / 2.0) + 40 * e
def grid(kind, f, alpha=0.0):
    c, s = 0.5 * math.cos(alpha), 0.5 * math.sin(alpha)
    corner = (-5.5 * (c + s), -5.5 * (s - c))
    def outer(i, j):
        return corner[0] + (i - 1) * c + (j - 1) * s, corner[1] + (i - 1) * s - (j - 1) * c
    pts = []
    for j in range(1, 13):
        if kind == 1 or j < 5 or j > 8:
            pts += [outer(i, j) for i in range(1, 13)]
            continue
        pts += [outer(i, j) for i in range(1, 5)]
        fx = corner[0] + 3 * c + (j - 1) * s + 0.625 * c - 0.375 * s
        fy = corner[1] + 3 * s - (j - 1) * c + 0.625 * s + 0.375 * c
        for k in range(1, 5):
            pts += [(fx + (m - 1) * c / 4 + (k - 1) * s / 4, fy + (m - 1) * s / 4 - (k - 1) * c / 4) for m in range(1, 17)]
        pts += [outer(i, j) for i in range(9, 13)]
    vals = ["%6d" % round(f(x, y)) for x, y in pts]
    return ["".join(vals[k:k + 12]) for k in range(0, len(vals), 12)], corner
rng = random.Random(7)
# Elevation file in metres around a station area at (10000, 20000) m.
elev = []
for k in range(250):
    e, n = rng.uniform(-4, 4), rng.uniform(-4, 4)
    z = hills(e, n) if e < 2.5 else -60.0 * (e - 2.5)
    elev.append("%.1f %.1f %.1f" % (10000 + 1000 * e, 20000 + 1000 * n, z))
elevation_text = "\n".join(elev) + "\n"
def st(ident, x, y, z, r, u, eu, gt=0, gx=0.0, gy=0.0, rows=()):
    out = [ident, "%s %s %s %s %d %d" % (x, y, z, r, u, eu), "%d %s %s" % (gt, gx, gy)]
    return out + list(rows)
rows2, corner = grid(2, lambda x, y: hills(x + 0.5, y))
rows1, _ = grid(1, lambda x, y: hills(x, y - 1))
survey = []
survey += st("S1 METRES, NO GRID, 1000 M ELEVATION", 10500, 20000, 1000, 1000, 1, 1)
survey += st("S2 METRES, GRID TYPE 2", 10500, 20000, 330, 3000, 1, 1, 2, 10500 + 1000 * corner[0], 20000 + 1000 * corner[1], rows2)
survey += st("S3 BELOW SEA LEVEL NEAR THE COAST", 12700, 20000, -20, 1500, 1, 1)
survey += st("S4 GRID CORNER TOO FAR", 10000, 20000, 250, 2000, 1, 1, 1, 7000, 23000, rows1)
survey += st("S5 AFTER THE LOCATION ERROR", 9000, 19000, 210, 800, 1, 1)
survey += st("S6 GRID CORNER SOUTH-EAST", 10000, 20000, 250, 2000, 1, 1, 1, 12750, 17250, rows1)
survey += st("S7 FEET, 10000 FT RADIUS", 32808.4, 65616.8, 700, 10000, 2, 2)
survey += st("S8 FEET, 1000 FT RADIUS CLAMPED", 32808.4, 65616.8, 700, 1000, 2, 2)
survey += st("S9 KILOMETRES, 7.5 KM RADIUS", 10.0, 20.0, 300, 7.5, 4, 1)
w(C + "/run_survey_metres/files/STATION.DAT", "\n".join(survey) + "\n")
w(C + "/run_survey_metres/files/ELEV.DAT", elevation_text)
w(C + "/run_survey_metres/files/DEFAULT.CFG", cfg())
w(C + "/run_survey_metres/stdin", "\nX\n", False)
# Geographic stations, no elevation file: a type 1 grid placed around the station, its
# corner 2.75 km north and 2.75 km west of it on the ground (a geodesic on Clarke 1866).
g1_corner = ["%.6f" % v for v in geodesic.offset(45.5, 75.25, -2.75, 2.75)]
geo = []
geo += st("G1 GEOGRAPHIC, GRID TYPE 1", 45.5, 75.25, 410, 7.5, 3, 1, 1, g1_corner[0], g1_corner[1], grid(1, lambda x, y: 400 + 30 * x - 20 * y)[0])
geo += st("G2 GEOGRAPHIC SOUTH-EAST, NO GRID", -33.75, -151.125, 120, 5, 3, 1)
# On the 180 degree meridian, written as 180 E: listed in UTM zone 1.
geo += st("G3 GEOGRAPHIC ON THE 180 DEGREE MERIDIAN, WRITTEN 180 E", -16.8, -180.0, 250, 5, 3, 1)
w(C + "/run_geographic/files/STATION.DAT", "\n".join(geo) + "\n")
w(C + "/run_geographic/files/DEFAULT.CFG", cfg(elev="NOT USED"))
w(C + "/run_geographic/stdin", "\nX\n", False)
# Empty station file.
w(C + "/run_empty_station_file/files/STATION.DAT", "")
w(C + "/run_empty_station_file/files/DEFAULT.CFG", cfg(elev="NOT USED", codes=False))
w(C + "/run_empty_station_file/stdin", "\nx\n", False)
# A file that ends inside the second station's header.
ends = st("E1 COMPLETE", 100, 200, 50, 600, 1, 1) + ["E2 INCOMPLETE", "100 200 50", "600 1 1"]
w(C + "/run_ends_inside_header/files/STATION.DAT", "\n".join(ends) + "\n")
w(C + "/run_ends_inside_header/files/DEFAULT.CFG", cfg(elev="NOT USED", codes=False))
w(C + "/run_ends_inside_header/stdin", "\nX\n", False)
# The four error stops, each after a finished page.
good = st("OK1 A FINISHED STATION", 10500, 20000, 300, 700, 1, 1)
w(C + "/run_stop_header/files/STATION.DAT", "\n".join(good + ["BAD HEADER", "10500 20000 30O 700 1 1", "0 0 0"]) + "\n")
w(C + "/run_stop_grid/files/STATION.DAT", "\n".join(good + st("BAD GRID", 10000, 20000, 250, 2000, 1, 1, 1, 7250, 22750, rows1[:7])) + "\n")
w(C + "/run_stop_elevation/files/STATION.DAT", "\n".join(good + st("GEO READS A LONGITUDE OF 181", 45, 75, 100, 2, 3, 1)) + "\n")
w(C + "/run_stop_elevation/files/ELEV.DAT", "10400 20100 310\n45 181 100\n10600 19900 290\n")
# A geographic station at the north pole, where the projection has no scale.
w(C + "/run_stop_header_pole/files/STATION.DAT", "\n".join(good + st("POLE STATION AT 90 N", 90, 0, 100, 2, 3, 1)) + "\n")
w(C + "/run_stop_elevation_open/files/STATION.DAT", "\n".join(st("ERR1 GRID ERROR PAGE FIRST", 10000, 20000, 250, 2000, 1, 1, 1, 7000, 23000, rows1) + good) + "\n")
for name in ("run_stop_header", "run_stop_header_pole", "run_stop_grid"):
    w(C + "/%s/files/ELEV.DAT" % name, elevation_text)
for name in ("run_stop_header", "run_stop_header_pole", "run_stop_grid", "run_stop_elevation", "run_stop_elevation_open"):
    w(C + "/%s/files/DEFAULT.CFG" % name, cfg(elev="MISSING.DAT" if name.endswith("open") else "ELEV.DAT"))
    w(C + "/%s/stdin" % name, "\nX\n", False)
# Summary destination dialogues at X.
small = st("D1 A SMALL STATION", 10500, 20000, 300, 600, 1, 1)
for name, answers in (("run_summary_exists_no_new_name", "\nX\nN\nnew.lst\n"),
                      ("run_summary_exists_yes", "\nX\ny\n")):
    w(C + "/%s/files/STATION.DAT" % name, "\n".join(small) + "\n")
    w(C + "/%s/files/ELEV.DAT" % name, elevation_text)
    w(C + "/%s/files/DEFAULT.CFG" % name, cfg(codes=False))
    w(C + "/%s/files/SUMMARY.LST" % name, "AN OLD LISTING\n")
    w(C + "/%s/stdin" % name, answers, False)
w(C + "/run_printer_absent/files/STATION.DAT", "\n".join(small) + "\n")
w(C + "/run_printer_absent/files/DEFAULT.CFG", cfg(summary="LPT1", elev="NOT USED"))
w(C + "/run_printer_absent/stdin", "\nX\n\n\n\nQ\n", False)
w(C + "/run_station_file_missing/files/DEFAULT.CFG", cfg())
w(C + "/run_station_file_missing/stdin", "\nX\n\nQ\n", False)
w(C + "/run_save_dialogue/files/STATION.DAT", "\n".join(small) + "\n")
w(C + "/run_save_dialogue/files/DEFAULT.CFG", cfg(elev="NOT USED", codes=False))
w(C + "/run_save_dialogue/stdin", "\nG\n2.5\nX\nY\n\n\n", False)
w(C + "/run_save_declined/files/STATION.DAT", "\n".join(small) + "\n")
w(C + "/run_save_declined/files/DEFAULT.CFG", cfg(elev="NOT USED", codes=False))
w(C + "/run_save_declined/stdin", "\nH\n1.0\nX\nn\n", False)
# The summary destination fails on its first flush (the device of a full disk).
w(C + "/run_summary_write_failure/files/STATION.DAT", "\n".join(small) + "\n")
w(C + "/run_summary_write_failure/files/DEFAULT.CFG", cfg(summary="/dev/full", elev="NOT USED"))
w(C + "/run_summary_write_failure/stdin", "\nX\nY\n", False)
# Every case written here runs korvel.
for name in sorted(written_cases):
    w(C + "/%s/program" % name, "korvel\n", False)
