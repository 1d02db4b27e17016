#!/bin/sh
# Everything the readers and writers produce, kept in a folder so that two
# builds can be compared byte for byte: before and after a change that must
# not change behaviour.
#
#   tools/compare_outputs.sh BINDIR OUTDIR     write every output into OUTDIR
#   tools/compare_outputs.sh --diff DIR_A DIR_B    compare two such folders
#
# BINDIR holds ostrel-convert and gen_job (build/bin). For every fixture under
# tests/fixtures and for generated jobs of every kind gen_job makes, OUTDIR
# gets: the --dump of the normal view and of both reductions, the --check
# findings, and the file every writer makes (ten in the normal view, five in
# each reduction), each with the tool's stderr and exit status beside it.
# .txt and .dat files are read under every open filter that reads them.
set -eu

if [ "${1:-}" = "--diff" ]; then
    [ $# -eq 3 ] || { echo "usage: compare_outputs.sh --diff DIR_A DIR_B" >&2; exit 2; }
    if diff -r -q "$2" "$3"; then
        echo "same: $(find "$2" -type f | wc -l) files"
        exit 0
    fi
    exit 1
fi
[ $# -eq 2 ] || { echo "usage: compare_outputs.sh BINDIR OUTDIR | --diff DIR_A DIR_B" >&2; exit 2; }

bin=$(cd "$1" && pwd)
out=$2
top=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$out"
mkdir -p "$out/.jobs"
out=$(cd "$out" && pwd)

normal_writers="gre-dos gre-3x sdr rdf m5 gts7 fbk html xls landxml points-csv dxf geojson"
reduced_writers="m5 gts7 html xls landxml points-csv dxf geojson"

# run NAME ARGS...: the tool's stdout, stderr and exit status under NAME.
run() {
    run_name=$1
    shift
    status=0
    "$bin/ostrel-convert" "$@" >"$out/$run_name.out" 2>"$out/$run_name.err" </dev/null || status=$?
    echo "$status" >"$out/$run_name.status"
    # Messages name the files: the folders differ from run to run.
    sed -i -e "s#$out#OUT#g" -e "s#$top#TOP#g" "$out/$run_name.out" "$out/$run_name.err"
}

# one INPUT FILTER KEY: every output of one input read under one open filter.
one() {
    o_input=$1 o_filter=$2 o_key=$3
    run "$o_key.dump" --open-filter "$o_filter" --dump "$o_input"
    run "$o_key.check" --open-filter "$o_filter" --check "$o_input"
    for w in $normal_writers; do
        run "$o_key.to-$w" --open-filter "$o_filter" "$o_input" --to "$w" "$out/$o_key.$w.file"
    done
    for red in zenith horizon; do
        run "$o_key.$red.dump" --open-filter "$o_filter" --reduced "$red" --dump "$o_input"
        for w in $reduced_writers; do
            run "$o_key.$red.to-$w" --open-filter "$o_filter" --reduced "$red" "$o_input" \
                --to "$w" "$out/$o_key.$red.$w.file"
        done
    done
    # The RAW and LandXML writers stamp the file with the time of the save.
    for f in "$out/$o_key".*rdf.file "$out/$o_key".*landxml.file; do
        if [ -f "$f" ]; then
            sed -i -E -e 's/[0-9]{2}-[0-9]{2}-[0-9]{4}/DD-MM-YYYY/g' \
                -e 's/date="[0-9]{4}-[0-9]{2}-[0-9]{2}"/date="YYYY-MM-DD"/' \
                -e 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/HH:MM:SS/g' "$f"
        fi
    done
}

# The fixtures, each under the filters that read its extension.
find "$top/tests/fixtures" -type f | sort | while read -r f; do
    rel=${f#"$top/tests/fixtures/"}
    key=$(echo "$rel" | tr '/' '_')
    case "$f" in
        *.txt|*.TXT|*.dat|*.DAT) filters="topcon trimble 3ta5 coords" ;;
        *) filters="leica" ;;
    esac
    for filter in $filters; do
        one "$f" "$filter" "$key.$filter"
    done
done

# Generated jobs of every kind, two sizes, fixed seeds.
"$bin/gen_job" --list | while read -r kind ext kind_filter; do
    for n in 50 3000; do
        job=$out/.jobs/job_$n.$kind$ext
        "$bin/gen_job" "$kind" "$n" "$job" 7
        one "$job" "$kind_filter" "gen_${kind}_$n"
    done
done
rm -rf "$out/.jobs"
echo "wrote $(find "$out" -type f | wc -l) files into $out"
