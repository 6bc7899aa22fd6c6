# Sourced by the scenario scripts that keep expected files: the cases a
# script ran into out/NAME/ against EXPECTED/NAME/, byte for byte, with no
# file missing and none unexpected; or, blessing, out/ copied as EXPECTED.
#
#   bless_or_compare EXPECTED BLESS    (BLESS 1: bless and exit; sets fail=1 on a difference)
bless_or_compare() {
    local expected=$1 bless=$2 d f name base
    if [ "$bless" -eq 1 ]; then
        rm -rf "$expected"; cp -a out "$expected"
        echo "blessed $(ls out | wc -w) cases"
        exit 0
    fi
    for d in "$expected"/*; do
        name=$(basename "$d")
        for f in "$d"/*; do
            base=$(basename "$f")
            if ! cmp -s "$f" "out/$name/$base"; then
                echo "$name: $base differs"; diff "$f" "out/$name/$base" | head -20; fail=1
            fi
        done
        for f in out/"$name"/*; do
            [ -f "$d/$(basename "$f")" ] || { echo "$name: unexpected $(basename "$f")"; fail=1; }
        done
    done
}
