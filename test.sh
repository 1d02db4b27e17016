#!/usr/bin/env bash
# Installs what is missing, builds, runs every test through CTest; then builds
# everything again with clang under the address and undefined-behaviour
# sanitizers, runs the whole suite there, runs every fuzz target for a while,
# and runs the core's tests once more under the thread sanitizer. Stops at the
# first stage that fails and names it.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh

stage=""
stage_start=$SECONDS
begin() {
    stage=$1
    stage_start=$SECONDS
    echo "==> test.sh: $stage"
}
passed() {
    echo "==> test.sh: $stage passed in $((SECONDS - stage_start)) s"
    stage=""
}
report_failure() {
    local status=$?
    if [ $status -ne 0 ] && [ -n "$stage" ]; then
        echo "==> test.sh: FAILED in stage \"$stage\" (exit status $status)" >&2
    fi
}
trap report_failure EXIT

begin "packages"
ostrel_install_packages "${OSTREL_TEST_PACKAGES[@]}"
# The message-language test runs under a Russian locale; make it when missing.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
    if [ "$(id -u)" -eq 0 ]; then
        localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
    else
        echo "The locale ru_RU.UTF-8 is missing: one test is skipped (as root: localedef -i ru_RU -f UTF-8 ru_RU.UTF-8)"
    fi
fi
passed

begin "build (gcc)"
ostrel_build
passed

export QT_QPA_PLATFORM=offscreen

begin "tests (gcc)"
ctest --test-dir build --output-on-failure -j2 --timeout 600
passed

begin "package (Debian package, installed and relocated tool set)"
packaging/test_package.sh build
passed

# Any sanitizer finding ends the program with an error; leaks that system
# libraries keep until exit are suppressed by library in fuzz/lsan.supp. Set
# before the build too: test discovery runs the test programs.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"

begin "build (clang, sanitizers, fuzz targets)"
ostrel_build_sanitized
passed

begin "tests (clang, address and undefined-behaviour sanitizers)"
ctest --test-dir build-asan --output-on-failure -j2 --timeout 900
passed

begin "fuzz targets (20 s each)"
fuzz/run_fuzzers.sh build-asan 20 2
passed

export TSAN_OPTIONS="halt_on_error=1"

begin "build (clang, thread sanitizer, core only)"
ostrel_build_tsan
passed

begin "tests (clang, thread sanitizer)"
ctest --test-dir build-tsan --output-on-failure -j2 --timeout 900
passed
