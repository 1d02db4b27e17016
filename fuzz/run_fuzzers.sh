#!/usr/bin/env bash
# Runs every fuzz target of a build made with OSTREL_FUZZ=ON for a bounded
# time, from its seed corpus, two at a time.
#
#   fuzz/run_fuzzers.sh BUILD_DIR [SECONDS_EACH] [JOBS] [TARGET...]
#
# Each target's corpus grows in BUILD_DIR/fuzz/corpus/<target> (the seeds
# under tests/fixtures are copied in first; the source tree is never written),
# its findings land in BUILD_DIR/fuzz/artifacts/<target>/ and its output in
# BUILD_DIR/fuzz/logs/<target>.log. Exit status 1 when any target found a
# crash, leak, timeout, out-of-memory or undefined behaviour; the reproducer
# of each finding is printed.
set -uo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [SECONDS_EACH] [JOBS] [TARGET...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
seconds=${2:-20}
jobs=${3:-2}
shift $(( $# < 3 ? $# : 3 ))
only=("$@")

here=$(cd "$(dirname "$0")" && pwd)
manifest="$build/fuzz/fuzz_targets.tsv"
if [ ! -f "$manifest" ]; then
    echo "$0: $manifest is missing; configure $build with -DOSTREL_FUZZ=ON and build it" >&2
    exit 2
fi

# Leaks count as findings; undefined behaviour stops the target at once.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/lsan.supp:print_suppressions=0}"

selected() {
    [ ${#only[@]} -eq 0 ] && return 0
    local t
    for t in "${only[@]}"; do [ "$t" = "$1" ] && return 0; done
    return 1
}

# Runs one target and leaves libFuzzer's exit status in logs/<target>.rc.
run_one() {
    local name=$1 exe=$2 seeds=$3
    local corpus="$build/fuzz/corpus/$name" artifacts="$build/fuzz/artifacts/$name/"
    local tmp="$build/fuzz/tmp/$name" log="$build/fuzz/logs/$name.log"
    rm -rf "$artifacts" "$tmp"
    mkdir -p "$corpus" "$artifacts" "$tmp" "$(dirname "$log")"
    local seed
    for seed in $seeds; do
        if [ -d "$seed" ]; then
            find "$seed" -maxdepth 1 -type f -exec cp -f {} "$corpus/" \;
        else
            cp -f "$seed" "$corpus/"
        fi
    done
    TMPDIR="$tmp" "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=16384 -artifact_prefix="$artifacts" -print_final_stats=1 \
        "$corpus" >"$log" 2>&1
    echo $? >"${log%.log}.rc"
}

names=()
failed=()
while IFS=$'\t' read -r name exe seeds; do
    [ -n "$name" ] || continue
    selected "$name" || continue
    names+=("$name")
    # At most $jobs at a time.
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    echo "fuzz: $name for ${seconds}s"
    rm -f "$build/fuzz/logs/$name.rc"
    run_one "$name" "$exe" "$seeds" &
done <"$manifest"
wait

for name in "${names[@]}"; do
    if [ "$(cat "$build/fuzz/logs/$name.rc" 2>/dev/null)" = 0 ]; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz/logs/$name.log" | grep -o '[0-9]*$')
        echo "fuzz: $name passed (${runs:-?} runs)"
    else
        failed+=("$name")
    fi
done

if [ ${#names[@]} -eq 0 ]; then
    echo "$0: no fuzz target matched" >&2
    exit 2
fi
[ ${#failed[@]} -eq 0 ] && exit 0

for name in "${failed[@]}"; do
    log="$build/fuzz/logs/$name.log"
    echo "fuzz: $name FAILED; the end of $log:" >&2
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -20 >&2
    for artifact in "$build/fuzz/artifacts/$name"/*; do
        [ -f "$artifact" ] || continue
        echo "fuzz: reproduce with: $(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$manifest") $artifact" >&2
    done
done
exit 1
