#!/usr/bin/env bash
# The map of the worked example: its geographic stations at the lengths and
# directions of the geodesics between them (check_map_positions.py), and
# rendered by rsvg-convert (librsvg): at the centres of two stations whose
# corrections differ, the PNG's pixels have the colours the map gives the
# stations, and those colours differ. The map is the one the README shows.
#
#   batch_map_renders.sh [--bless] KORVEL_BATCH EXAMPLES_DIR README_MAP
# (--bless writes this run's map to README_MAP and checks nothing.)
set -u
bless=0
if [ "${1:-}" = "--bless" ]; then bless=1; shift; fi
batch=$(realpath "$1"); examples=$(realpath "$2"); readme_map=$(realpath "$3")
here=$(realpath "$(dirname "$0")")
if [ $bless -eq 0 ]; then
    command -v rsvg-convert >/dev/null || { echo "rsvg-convert (librsvg2-bin) is not installed: skipped"; exit 77; }
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-batch-map.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$here/copy_run_inputs.sh" "$examples" examples
"$batch" --quiet --map map.svg examples 2>/dev/null
[ -s map.svg ] || { echo "no map written"; exit 1; }
if [ $bless -eq 1 ]; then
    cp map.svg "$readme_map" && echo "blessed $readme_map" && exit 0
    exit 1
fi
cmp -s map.svg "$readme_map" || { echo "the map differs from the README's $readme_map"; exit 1; }
python3 "$here/check_map_positions.py" map.svg examples/results.csv ||
    { echo "the map's stations are not where the Earth has them"; exit 1; }
rsvg-convert map.svg -o map.png || { echo "rsvg-convert cannot render the map"; exit 1; }
python3 - map.svg map.png <<'PY'
import struct, sys, zlib
import xml.etree.ElementTree as ET

svg, png = sys.argv[1], sys.argv[2]
ns = {"s": "http://www.w3.org/2000/svg"}
stations = []
for c in ET.parse(svg).getroot().iter("{http://www.w3.org/2000/svg}circle"):
    if c.get("class") == "station":
        stations.append((float(c.get("cx")), float(c.get("cy")), c.get("fill"),
                         c.find("s:title", ns).text))
if len(stations) < 2:
    sys.exit("fewer than two computed stations on the map")

# Decodes an 8-bit RGB or RGBA, non-interlaced PNG (what rsvg-convert writes).
data = open(png, "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
channels = 3 if colour == 2 else 4
raw = zlib.decompress(idat)
stride = width * channels
rows, prev = [], bytearray(stride)
for y in range(height):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - channels] if i >= channels else 0
        b, c = prev[i], prev[i - channels] if i >= channels else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line

def pixel(x, y):
    x, y = int(x), int(y)
    return tuple(rows[y][x * channels:x * channels + 3])

stations.sort(key=lambda s: float(s[3].split(":")[-1].split()[0]))
low, high = stations[0], stations[-1]
for s in (low, high):
    want = tuple(int(s[2][k:k + 2], 16) for k in (1, 3, 5))
    got = pixel(s[0], s[1])
    if max(abs(g - w) for g, w in zip(got, want)) > 3:
        sys.exit(f"{s[3]}: pixel {got} at ({s[0]}, {s[1]}), the map gives {want}")
if pixel(low[0], low[1]) == pixel(high[0], high[1]):
    sys.exit("the stations of the lowest and the highest correction have the same colour")
print(f"{low[3]} -> {pixel(low[0], low[1])}; {high[3]} -> {pixel(high[0], high[1])}")
PY
