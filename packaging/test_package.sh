#!/usr/bin/env bash
# The installed tool set, as a user gets it: builds the Debian package in the
# build folder, checks its fields (and lintian, where installed), unpacks it
# into a temporary root and runs the programs from there; installs the tool
# set under two prefixes (one with a blank in its name, one moved after the
# install) and runs it from each. Nothing is installed on the system.
#   packaging/test_package.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=$(cd "${1:-build}" && pwd)
tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "test_package: $*" >&2; exit 1; }
umask 022

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

# --- the package
(cd "$build" && cpack -G DEB >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
deb="$build/ostrel_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb"
fields=$(dpkg-deb -f "$deb")
grep -qx "Package: ostrel" <<<"$fields" || fail "package name"
grep -qx "Section: science" <<<"$fields" || fail "no section"
grep -q "^Depends: .*libqt6widgets6" <<<"$fields" || fail "Depends lacks Qt: $(grep ^Depends <<<"$fields")"
grep -q "^Depends: .*libqt6serialport6" <<<"$fields" || fail "Depends lacks the serial port"
grep -q "Инструменты для геодезистов" <<<"$fields" || fail "no Russian description"
if dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -Eq 'postinst|prerm|postrm|preinst'; then
    fail "maintainer scripts in the package"
fi
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" \
        >"$tmp/lintian.log" 2>&1 || { cat "$tmp/lintian.log" >&2; fail "lintian found errors"; }
    grep -v "running with root privileges" "$tmp/lintian.log" | sed 's/^/  lintian: /' || true
else
    echo "  lintian not installed: the package is not linted"
fi

# Starts a Qt program offscreen with throw-away settings; it must still run
# after a few seconds (a window is up). durvik ends at once without its
# library, so its staying up shows it found the library; the maps of the
# process say which file it loaded.
run_window() {
    local program=$1 expect_library=$2
    shift 2
    local home="$tmp/home-$RANDOM"
    mkdir -p "$home"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
        "$program" "$@" >"$home/out" 2>&1 &
    local pid=$!
    pids+=("$pid")
    local alive=0 i
    for i in $(seq 1 25); do
        sleep 0.2
        kill -0 "$pid" 2>/dev/null || break
        if [ -n "$expect_library" ]; then
            grep -qF "$expect_library" "/proc/$pid/maps" 2>/dev/null && { alive=1; break; }
        elif [ "$i" -ge 10 ]; then
            alive=1
            break
        fi
    done
    # Still up a moment later.
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || alive=0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ $alive -ne 1 ]; then
        cat "$home/out" >&2
        fail "$program did not keep its window open${expect_library:+ with $expect_library loaded}"
    fi
    if grep -Eiq "libtachlink|cannot open|no such file" "$home/out"; then
        cat "$home/out" >&2
        fail "$program reported a missing file"
    fi
}

# Checks an installed tool set under prefix $1 (the package's /usr, or a
# cmake --install prefix).
check_tree() {
    local prefix=$1 label=$2
    echo "  $label: $prefix"
    local folder="$prefix/libexec/ostrel"
    for program in ostrel ostrel-convert durvik; do
        [ "$(readlink -f "$prefix/bin/$program")" = "$(readlink -f "$folder/$program")" ] ||
            fail "$label: bin/$program is not the program in libexec/ostrel"
        # Without a display: --version needs no window.
        out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --version) ||
            fail "$label: $program --version failed"
        [ "$out" = "$program $version" ] || fail "$label: $program --version said \"$out\""
    done
    [ -f "$folder/libtachlink.so" ] || fail "$label: no libtachlink.so beside the programs"
    [ -f "$folder/help/ostrel.html" ] && [ -f "$folder/help/durvik.html" ] ||
        fail "$label: the help pages are not in help/ beside the programs"
    if readelf -d "$folder"/* 2>/dev/null | grep -E "R(UN)?PATH" | grep -q "$build"; then
        fail "$label: a program still points into the build folder"
    fi

    # The demo job's export protocol goes to stderr: kept for a failure only.
    "$prefix/bin/ostrel-convert" "$src/samples/demo.gsi" --to sdr "$tmp/installed.sdr" 2>"$tmp/convert.err" ||
        { cat "$tmp/convert.err" >&2; fail "$label: converting the demo job failed"; }
    "$build/bin/ostrel-convert" "$src/samples/demo.gsi" --to sdr "$tmp/built.sdr" 2>/dev/null
    cmp -s "$tmp/installed.sdr" "$tmp/built.sdr" || fail "$label: the installed converter wrote another file"
    [ -s "$tmp/installed.sdr" ] || fail "$label: empty conversion"

    run_window "$prefix/bin/durvik" "$folder/libtachlink.so"
    run_window "$prefix/bin/ostrel" "" "$src/samples/demo.gsi"
}

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
check_tree "$root/usr" "package"

# Desktop entries, file types, icons and manual pages of the package.
share="$root/usr/share"
for entry in ostrel durvik; do
    [ -f "$share/applications/$entry.desktop" ] || fail "no $entry.desktop"
    command -v desktop-file-validate >/dev/null && desktop-file-validate "$share/applications/$entry.desktop"
    [ -f "$share/icons/hicolor/scalable/apps/$entry.svg" ] || fail "no $entry.svg"
    for size in 16 22 24 32 48 64 128 256; do
        png="$share/icons/hicolor/${size}x${size}/apps/$entry.png"
        [ -f "$png" ] || fail "no $png"
        # The PNG header holds width and height as 32-bit big-endian numbers.
        read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
        [ $(((w2 << 8) + w3)) -eq "$size" ] && [ $(((h2 << 8) + h3)) -eq "$size" ] ||
            fail "$png is not ${size}x${size}"
    done
done
[ -f "$share/mime/packages/ostrel.xml" ] || fail "no MIME package"
command -v xmllint >/dev/null && xmllint --noout "$share/mime/packages/ostrel.xml"
for page in ostrel ostrel-convert durvik; do
    man="$share/man/man1/$page.1.gz"
    [ -f "$man" ] || fail "no manual page $page(1)"
    if command -v man >/dev/null; then
        text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" 2>"$tmp/man.err") || fail "man $page failed"
        [ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; fail "man warns on $page(1)"; }
        grep -q -- "--version" <<<"$text" || fail "$page(1) does not name --version"
    fi
done
# The file types as the desktop sees them, from the package's database.
if command -v update-mime-database >/dev/null && command -v gio >/dev/null; then
    update-mime-database "$share/mime" >"$tmp/mime.log" 2>&1 || { cat "$tmp/mime.log" >&2; fail "update-mime-database failed on the package"; }
    printf 'CO,Nikon RAW data format V2.00\r\n' >"$tmp/job.raw"
    for pair in "$src/samples/demo.gsi=application/x-ostrel-gsi" "$tmp/job.raw=application/x-ostrel-raw"; do
        type=$(XDG_DATA_HOME="$tmp/none" XDG_DATA_DIRS="$share:/usr/share" \
               gio info -a standard::content-type "${pair%%=*}" | sed -n 's/.*content-type: //p')
        [ "$type" = "${pair#*=}" ] || fail "${pair%%=*} is $type, not ${pair#*=}"
    done
fi

# --- relocation: two prefixes, and the first moved after installing
cmake --install "$build" --prefix "$tmp/first" >/dev/null
cmake --install "$build" --prefix "$tmp/second prefix" >/dev/null
mv "$tmp/first" "$tmp/moved"
check_tree "$tmp/moved" "moved after install"
check_tree "$tmp/second prefix" "second prefix"
echo "test_package: $deb and both prefixes work"
