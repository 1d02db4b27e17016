#!/bin/sh
# Every reader and every writer on generated jobs, each run in a fresh process.
#
#   bench/run_all.sh BINDIR WORKDIR            the benchmark: tables of medians
#   bench/run_all.sh --smoke BINDIR WORKDIR    small jobs, once each, rows checked
#
# BINDIR holds gen_job, load_once and ostrel-convert (build-bench/bin);
# WORKDIR receives the generated files (about 1 GB at the largest size).
# Environment: SIZES (default "10000 100000 1000000"), RUNS (default 5),
# ONLY (readers, writers or convert; default all three).
set -eu

smoke=0
if [ "${1:-}" = "--smoke" ]; then
    smoke=1
    shift
fi
if [ $# -ne 2 ]; then
    echo "usage: run_all.sh [--smoke] BINDIR WORKDIR" >&2
    exit 2
fi
bin=$1
work=$2
mkdir -p "$work"

if [ $smoke -eq 1 ]; then
    sizes=${SIZES:-300}
    runs=1
else
    sizes=${SIZES:-"10000 100000 1000000"}
    runs=${RUNS:-5}
fi
only=${ONLY:-"readers writers convert"}
rm -f "$work/failed"

# The median of the numbers on stdin, one a line.
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The value of key=... in a load_once line.
value() {
    tr ' ' '\n' | sed -n "s/^\\($1\\)=//p"
}

# Runs `load_once ARGS` $runs times; prints "wall cpu peak" medians, or
# records a failure. A file named in $fresh is removed before each run, so a
# save writes a new file rather than replacing the one of the run before
# (replacing makes the kernel free the old file's pages: for the 811 MB HTML
# file that alone is 0.3 to 0.8 s).
measure() {
    out=$work/runs.txt
    : >"$out"
    i=0
    while [ $i -lt $runs ]; do
        [ -z "${fresh:-}" ] || rm -f "$fresh"
        if ! "$bin/load_once" "$@" | tail -n 1 >>"$out"; then
            echo "FAILED: load_once $*" >&2
            echo "- - -"
            return
        fi
        i=$((i + 1))
    done
    wall=$(value 'load_s\|save_s' <"$out" | median)
    cpu=$(value cpu_s <"$out" | median)
    peak=$(value peak_rss_mb <"$out" | median)
    echo "$wall $cpu $peak"
}

echo "# $(date -u '+%Y-%m-%d %H:%M UTC')  $(uname -m)  $(nproc) cores  load average at start:$(uptime | sed 's/.*load average://')"

if echo "$only" | grep -q readers; then
    echo
    echo "## Readers (median of $runs fresh processes)"
    echo
    echo "| Reader | Observations | File MB | Wall s | CPU s | Peak MB |"
    echo "|---|---|---|---|---|---|"
    "$bin/gen_job" --list | while read -r name ext filter; do
        for n in $sizes; do
            file=$work/job_$n.$name$ext
            "$bin/gen_job" "$name" "$n" "$file"
            mb=$(awk -v b="$(wc -c <"$file")" 'BEGIN { printf "%.1f", b / 1048576 }')
            set -- $(measure --open-filter "$filter" --expect-rows "$n" "$file")
            echo "| $name | $n | $mb | $1 | $2 | $3 |"
            [ "$1" != "-" ] || echo failed >"$work/failed"
            [ $smoke -eq 0 ] || rm -f "$file"
        done
    done
fi

if echo "$only" | grep -q writers; then
    echo
    echo "## Writers (generated grid, median of $runs fresh processes)"
    echo
    echo "| Writer | Rows | File MB | Wall s | CPU s | Peak MB |"
    echo "|---|---|---|---|---|---|"
    # view, filter index, extension of the output
    for w in "normal 1 gre" "normal 2 gre" "normal 3 sdr" "normal 4 rdf" "normal 5 dat" \
             "normal 6 txt" "normal 7 fbk" "normal 8 htm" "normal 9 xls" "normal 10 xml" \
             "normal 11 csv" "normal 12 dxf" "normal 13 geojson" \
             "reduced 1 dat" "reduced 2 txt" "reduced 3 htm" "reduced 4 xls" "reduced 5 xml" \
             "reduced 6 csv" "reduced 7 dxf" "reduced 8 geojson"; do
        set -- $w
        view=$1 index=$2 ext=$3
        flag=
        [ "$view" = normal ] || flag=--reduced
        for n in $sizes; do
            # An XLS sheet holds 65,535 rows under its header; a larger job is refused.
            [ "$ext" != xls ] || [ "$n" -le 65535 ] || n=65535
            out=$work/out_$view$index.$ext
            set -- $(fresh=$out measure --grid "$n" --save "$index" "$out" $flag)
            mb=$(awk -v b="$(wc -c <"$out")" 'BEGIN { printf "%.1f", b / 1048576 }')
            name=$("$bin/load_once" --grid 1 --save "$index" "$out" $flag | value writer)
            echo "| $index $name | $n | $mb | $1 | $2 | $3 |"
            [ "$1" != "-" ] || echo failed >"$work/failed"
            rm -f "$out"
        done
    done
fi

if echo "$only" | grep -q convert && [ $smoke -eq 0 ]; then
    n=$(echo $sizes | awk '{ print $NF }')
    file=$work/job_$n.gsi.gsi
    "$bin/gen_job" gsi "$n" "$file"
    echo
    echo "## ostrel-convert GSI to SDR against wc -l ($n lines, median of $runs)"
    echo
    : >"$work/convert.txt"
    : >"$work/wc.txt"
    i=0
    while [ $i -lt $runs ]; do
        # Wall time from the clock in microseconds; CPU time and peak from time(1).
        t0=$(date +%s%N)
        /usr/bin/time -f "%U %S %M" -o "$work/time.txt" \
            "$bin/ostrel-convert" --open-filter leica "$file" --to sdr "$work/convert_out.sdr" 2>/dev/null
        t1=$(date +%s%N)
        echo "$(( (t1 - t0) / 1000 )) $(cat "$work/time.txt")" >>"$work/convert.txt"
        t0=$(date +%s%N)
        /usr/bin/time -f "%U %S %M" -o "$work/time.txt" wc -l "$file" >/dev/null
        t1=$(date +%s%N)
        echo "$(( (t1 - t0) / 1000 )) $(cat "$work/time.txt")" >>"$work/wc.txt"
        i=$((i + 1))
    done
    cw=$(awk '{ printf "%.3f\n", $1 / 1e6 }' "$work/convert.txt" | median)
    cc=$(awk '{ print $2 + $3 }' "$work/convert.txt" | median)
    cm=$(awk '{ printf "%.1f\n", $4 / 1024 }' "$work/convert.txt" | median)
    ww=$(awk '{ printf "%.3f\n", $1 / 1e6 }' "$work/wc.txt" | median)
    wcpu=$(awk '{ print $2 + $3 }' "$work/wc.txt" | median)
    echo "| Command | Wall s | CPU s | Peak MB |"
    echo "|---|---|---|---|"
    echo "| ostrel-convert --to sdr | $cw | $cc | $cm |"
    echo "| wc -l | $ww | $wcpu | - |"
    echo
    echo "Ratio of wall times: $(awk -v a="$cw" -v b="$ww" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }')"
    rm -f "$work/convert_out.sdr"
fi

echo
echo "# load average at end:$(uptime | sed 's/.*load average://')"
if [ -e "$work/failed" ]; then
    rm -f "$work/failed"
    exit 1
fi
exit 0
