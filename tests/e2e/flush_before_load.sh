#!/usr/bin/env bash
# The screen is brought up to date before the elevation file is read: while
# a large file loads (seconds for tens of millions of records) the user sees
# the cleared screen and the first station's lines, not the menu with the
# typed X. The elevation file here is a named pipe whose records are written
# only once the first station's lines have reached the console; a program
# that held them back until after the load would wait for the records for
# ever (the case then fails after 20 s).
#
#   flush_before_load.sh KORVEL
set -u
korvel=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-flush.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
pad() { printf '%-40s\r\n' "$1"; }
{
    pad STATION.DAT; pad ELEV.DAT; pad SUMMARY.LST
    printf '    0    0    0\r\n'
    for k in 1 2 3; do printf '   32%.0s' 1 2 3 4 5 6 7 8 9 10; printf '\r\n'; done
    printf '     2.670\r\n     1.030\r\n'
} >DEFAULT.CFG
printf 'FIRST STATION\r\n10500 20000 300 700 1 1\r\n0 0 0\r\n' >STATION.DAT
mkfifo ELEV.DAT
printf '\nX\n' >input.txt
timeout 60 "$korvel" <input.txt >transcript 2>stderr &
program=$!

shown=0
for _ in $(seq 200); do
    if grep -a -q 'CALCULATING T.C. FOR STATION #    1' transcript; then shown=1; break; fi
    sleep 0.1
done
status=0
if [ $shown -eq 1 ]; then
    # The pipe stays open a moment after the records: the program may open
    # the file more than once before it reads it.
    {
        for k in $(seq 0 11); do
            printf '%d %d %d\r\n' $((10000 + 97 * k)) $((19700 + 53 * k)) $((280 + k))
        done
        sleep 1
    } >ELEV.DAT
    wait $program || { echo "exit status $? (expected 0)"; status=1; }
else
    echo "the first station's lines were not shown before the elevation file was read"
    status=1
    kill $program
    wait $program
fi
[ -s stderr ] && { cat stderr; status=1; }
if [ $shown -eq 1 ] && ! grep -a -q 'CALCULATED T.C. FOR STATION #    1' transcript; then
    echo "the station was not computed"; status=1
fi
exit $status
