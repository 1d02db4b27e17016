# Shared by run.sh and test.sh: Debian packages and the build.

OSTREL_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-serialport-dev libgl-dev
                 libgtest-dev libgmock-dev libbenchmark-dev socat xvfb xauth
                 librsvg2-bin dpkg-dev file qt6-translations-l10n)
# Only test.sh needs these: the sanitized builds and the fuzz targets; the
# checks of the package, its desktop entries, file types and manual pages;
# the Russian locale the message-language test runs under.
OSTREL_TEST_PACKAGES=(clang libclang-rt-14-dev
                      lintian desktop-file-utils libxml2-utils shared-mime-info libglib2.0-bin man-db
                      locales python3-ezdxf)

# Installs OSTREL_PACKAGES and the packages given as arguments, where missing.
ostrel_install_packages() {
    local missing=()
    for p in "${OSTREL_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        sudo apt-get update -qq
        sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "These Debian packages are missing; install them as root and run again:" >&2
        echo "  apt-get install ${missing[*]}" >&2
        exit 1
    fi
}

ostrel_build() {
    if [ ! -f build/build.ninja ]; then
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build build -j "$(nproc)"
}

# The second build of test.sh: clang with address and undefined-behaviour
# sanitizers for the whole test suite, and the fuzz targets.
ostrel_build_sanitized() {
    if [ ! -f build-asan/build.ninja ]; then
        CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DOSTREL_SANITIZE=ON -DOSTREL_FUZZ=ON -DOSTREL_BENCH=OFF
    fi
    cmake --build build-asan -j "$(nproc)"
}

# The core and its tests under the thread sanitizer (no Qt programs).
ostrel_build_tsan() {
    if [ ! -f build-tsan/build.ninja ]; then
        CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DOSTREL_TSAN=ON -DOSTREL_GUI=OFF -DOSTREL_BENCH=OFF
    fi
    cmake --build build-tsan -j "$(nproc)"
}
