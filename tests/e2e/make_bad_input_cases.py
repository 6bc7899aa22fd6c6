#!/usr/bin/env python3
"""Writes the bad_* end-to-end cases: station files, elevation files and defaults files that are
damaged in the ways real files are (a letter in a number, tabs, CR LF or LF line ends, no final line
end, NUL bytes, very long lines, numbers that no double holds, a grid cut short, empty files,
garbage, huge counts). Each case runs the program on one such file; the expected output, blessed
with tests/e2e/bless.sh and read before it is committed, is the program's own message or the
documented result."""
import os

C = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")


written_cases = set()


def w(path, data):
    written_cases.add(os.path.relpath(path, C).split(os.sep)[0])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def cfg(elev="ELEV.DAT"):
    pad = lambda s: (s + " " * 40)[:40]
    lines = [pad("STATION.DAT"), pad(elev), pad("SUMMARY.LST"), "    0    0    0"]
    lines += ["   32" * 10] * 3 + ["     2.670", "     1.030"]
    return "\r\n".join(lines) + "\r\n"


BOM = "\xef\xbb\xbf"
GOOD = "GOOD STATION\r\n10500 20000 300 700 1 1\r\n0 0 0\r\n"
ELEV = "".join("%d %d %d\r\n" % (10000 + 97 * k, 19700 + 53 * k, 280 + k) for k in range(12))

stations = {
    # name: (station file bytes, elevation file bytes or None for NOT USED)
    "bad_station_letter_in_number": (GOOD + "BAD\r\n10500 20000 3O0 700 1 1\r\n0 0 0\r\n", ELEV),
    "bad_station_tabs": ("TAB STATION\r\n10500\t20000\t300\t700\t1\t1\r\n0\t0\t0\r\n", ELEV),
    "bad_station_lf_line_ends": (GOOD.replace("\r\n", "\n"), ELEV.replace("\r\n", "\n")),
    "bad_station_no_final_line_end": (GOOD[:-2], ELEV[:-2]),
    "bad_station_nul_in_number": (GOOD + "NUL\r\n10500 20000 3\0 700 1 1\r\n0 0 0\r\n", ELEV),
    "bad_station_nul_in_identification": ("A\0B STATION\r\n10500 20000 300 700 1 1\r\n0 0 0\r\n", None),
    "bad_station_10k_line": ("L" * 10240 + "\r\n10500 20000 300 700 1 1 " + "9 " * 5000 + "\r\n0 0 0\r\n", ELEV),
    "bad_station_overflow": (GOOD + "HUGE\r\n10500 20000 300 1e999 1 1\r\n0 0 0\r\n", ELEV),
    "bad_station_nan": (GOOD + "NAN\r\n10500 20000 nan 700 1 1\r\n0 0 0\r\n", ELEV),
    "bad_station_grid_cut_short": (GOOD + "SHORT GRID\r\n10500 20000 300 700 1 1\r\n1 7750 22750\r\n"
                                   + "   300" * 12 + "\r\n", ELEV),
    "bad_station_empty_file": ("", ELEV),
    "bad_elevation_letter": (GOOD, "10400 20100 310\r\n10600 x 290\r\n"),
    "bad_elevation_nan": (GOOD, "10400 20100 310\r\n10600 19900 nan\r\n"),
    "bad_elevation_overflow": (GOOD, "10400 20100 310\r\n10600 19900 1e999\r\n"),
    "bad_elevation_nul": (GOOD, "10400 20100 310\r\n10600 \0 290\r\n"),
    "bad_elevation_empty_file": (GOOD, ""),
    "bad_elevation_one_point": (GOOD, "10400 20100 310"),
    "bad_elevation_incomplete_last_record": (GOOD, ELEV + "10500 20050\r\n"),
    "bad_elevation_tabs_commas_lf": (GOOD, "10400,20100\t310\n10600 , 19900,\n290\n"),
    # A byte order mark, as some Windows editors write it, before the first line.
    "bad_station_byte_order_mark": (BOM + GOOD, ELEV),
    "bad_elevation_byte_order_mark": (GOOD, BOM + ELEV),
    # Classic Mac line ends: the whole file is one line, no complete station.
    "bad_station_cr_line_ends": ((GOOD + GOOD).replace("\r\n", "\r"), ELEV),
    # Two stations, then the file ends inside the third's second record.
    "bad_station_ends_inside_station_3": (GOOD + GOOD + "CUT SHORT\r\n10500 20000 300\r\n", ELEV),
}
for name, (station, elev) in stations.items():
    w(C + "/%s/files/STATION.DAT" % name, station)
    if elev is not None:
        w(C + "/%s/files/ELEV.DAT" % name, elev)
    w(C + "/%s/files/DEFAULT.CFG" % name, cfg("ELEV.DAT" if elev is not None else "NOT USED"))
    w(C + "/%s/stdin" % name, "\nX\n")

# Defaults files: each is loaded as far as it goes; the menu shows the result, then Q.
pad = lambda s: (s + " " * 40)[:40]
full = cfg().split("\r\n")[:9]
defaults = {
    "bad_defaults_eight_lines": "\r\n".join(full[:8]) + "\r\n",
    "bad_defaults_ten_lines": "\r\n".join(full + ["AN EXTRA LINE"]) + "\r\n",
    "bad_defaults_garbage": bytes(range(256)) * 3,
    "bad_defaults_huge_counts": "\r\n".join(full[:3] + ["1000000000 1000000000 -1000000000"] + full[4:]) + "\r\n",
}
# A defaults file with a byte order mark: its names and values are read as without it, and the run finds the files.
w(C + "/bad_defaults_byte_order_mark/files/DEFAULT.CFG", BOM + cfg())
w(C + "/bad_defaults_byte_order_mark/files/STATION.DAT", GOOD)
w(C + "/bad_defaults_byte_order_mark/files/ELEV.DAT", ELEV)
w(C + "/bad_defaults_byte_order_mark/stdin", "\nX\n")
for name, data in defaults.items():
    w(C + "/%s/files/DEFAULT.CFG" % name, data)
    w(C + "/%s/stdin" % name, "\nQ\n")
# A read-only defaults file: the save is refused with the program's message, the file stays.
w(C + "/bad_defaults_read_only/files/DEFAULT.CFG", cfg("NOT USED"))
w(C + "/bad_defaults_read_only/files/STATION.DAT", GOOD)
w(C + "/bad_defaults_read_only/stdin", "\nG\n3.0\nX\nY\n\n")
w(C + "/bad_defaults_read_only/read_only", "DEFAULT.CFG\n")
# Every case written here runs korvel.
for name in sorted(written_cases):
    w(C + "/%s/program" % name, "korvel\n")
