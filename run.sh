#!/usr/bin/env bash
# Installs what is missing, builds, opens the editor on the demo job.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh
ostrel_install_packages
ostrel_build
demo="$PWD/samples/demo.gsi"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/ostrel "$demo"
fi
echo "There is no display here. To see the editor window, run it under a virtual display:"
echo "  xvfb-run -a build/bin/ostrel $demo"
echo "Meanwhile, this is what the editor holds for the demo job (ostrel-convert --dump):"
echo
exec build/bin/ostrel-convert --dump "$demo"
