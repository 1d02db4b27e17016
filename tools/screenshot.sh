#!/usr/bin/env bash
# Takes docs/screenshot.png: the editor on the demo job in a virtual display,
# the whole screen grabbed and stored with a small palette.
#
#   tools/screenshot.sh [OUTPUT.png]
#
# Needs a built editor (./run.sh or ./test.sh builds it), xvfb-run and
# ImageMagick's import and convert. The editor runs with its own empty settings
# folder, so your stored window places and colours are neither used nor changed.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshot.png}"
editor="build/bin/ostrel"
demo="$PWD/samples/demo.gsi"

[ -x "$editor" ] || { echo "No $editor: build first (./run.sh or ./test.sh)." >&2; exit 1; }
for tool in xvfb-run xwininfo import convert; do
    command -v "$tool" >/dev/null || {
        echo "Missing $tool: apt-get install xvfb xauth x11-utils imagemagick" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Inside the virtual display: start the editor, wait until its window is
# mapped and painted, grab the screen, close the editor.
cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
set -euo pipefail
editor="$1"; demo="$2"; shot="$3"
"$editor" "$demo" &
pid=$!
# The main window: its title names the program and the loaded file.
window=""
for _ in $(seq 1 100); do
    window="$(xwininfo -root -children | awk '/"Ostrel -> [^"]*": \(/ {print $1; exit}')"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "The editor's window did not appear." >&2; kill "$pid"; exit 1; }
sleep 1.5  # the first paint and the grids' column widths
import -window "$window" "$shot"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
INSIDE
chmod +x "$work/inside.sh"

XDG_CONFIG_HOME="$work/config" HOME="$work" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$work/inside.sh" "$PWD/$editor" "$demo" "$work/shot.png"

# A palette of 64 colours keeps the grids' text sharp and the file small.
convert "$work/shot.png" -strip -colors 64 "PNG8:$out"
echo "Wrote $out ($(stat -c %s "$out") bytes)"
