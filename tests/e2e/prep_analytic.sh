#!/usr/bin/env bash
# korvel-prep on a DEM of Gaussian hills, then korvel on the run directory it
# wrote; the same run directory with every elevation replaced by the hills'
# exact value (at each station, each grid point laid out from the grid's own
# definition, each elevation record) is run too. Every grid must be accepted
# and every correction agree with the exact one within 1 %.
#
#   prep_analytic.sh KORVEL KORVEL_PREP MAKE_PREP_FIXTURE utm|utm-feet|geographic [PREP_OPTIONS...]
set -euo pipefail
korvel=$(realpath "$1")
prep=$(realpath "$2")
fixture=$(realpath "$3")
kind=$4
shift 4

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-prep-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$fixture" hills "$kind" .
"$prep" --stations stations.csv --dem dem.tif --out run "$@" >prep.out
"$fixture" reference "$kind" run ref
# The one-command path: cd RUN_DIR && korvel.
(cd run && printf '\nX\n' | timeout 120 "$korvel" | tr -d '\r' >../run.transcript)
(cd ref && printf '\nX\n' | timeout 120 "$korvel" | tr -d '\r' >../ref.transcript)

stations=$(grep -c '' stations.csv)
stations=$((stations - 1))
fail=0
if grep -E 'PROBLEM WITH GRID|GRID COORDINATES ARE ROTATED|ERROR' run.transcript; then
    echo "a grid or a station was refused"; fail=1
fi
got=$(grep -c ' mGal$' run.transcript || true)
if [ "$got" -ne "$stations" ]; then
    echo "$got corrections for $stations stations"; fail=1
fi
paste <(grep ' mGal$' run.transcript | awk '{print $2}') \
      <(grep ' mGal$' ref.transcript | awk '{print $2}') |
    awk -v kind="$kind" '
        { d = ($1 - $2) / $2; if (d < 0) d = -d
          printf "%s station %d: %s mGal from the DEM, %s mGal exact (%.2f %%)\n", kind, NR, $1, $2, 100 * d
          if (d > 0.01) bad = 1 }
        END { exit bad }' || fail=1
exit $fail
