#!/usr/bin/env bash
# Installs what is missing, builds, runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh
ostrel_install_packages
ostrel_build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2 --timeout 600
