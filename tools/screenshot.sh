#!/usr/bin/env bash
# Takes the pictures of the user guide in docs/ on a virtual display:
#   docs/screenshot.png  the editor with the demo job
#   docs/check.png       the measurement check's protocol beside the editor
#   docs/reduced.png     the reduced view
#   docs/plan.png        the plan of a small site beside its measurements
#   docs/link.png        the instrument link's window
#
#   tools/screenshot.sh
#
# Needs a build with the Qt programs and their tests (./test.sh builds them),
# xvfb-run and ImageMagick's import and convert. Everything runs with its own
# empty settings folder, so your stored window places and colours are neither
# used nor changed.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="build/bin"
demo="$PWD/samples/demo.gsi"

for program in gui_tests durvik; do
    [ -x "$bin/$program" ] || { echo "No $bin/$program: build first (./test.sh)." >&2; exit 1; }
done
for tool in xvfb-run xwininfo import convert; do
    command -v "$tool" >/dev/null || {
        echo "Missing $tool: apt-get install xvfb xauth x11-utils imagemagick" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/shots"

# The editor's pictures: the window test drives the real windows and grabs
# the screen under them.
XDG_CONFIG_HOME="$work/config" HOME="$work" QT_QPA_PLATFORM=xcb \
    OSTREL_SCREENSHOTS="$work/shots" OSTREL_SCREENSHOT_JOB="$demo" \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$PWD/$bin/gui_tests" --gtest_filter='Screenshots.*' >"$work/gui.log" 2>&1 || {
    cat "$work/gui.log" >&2; exit 1; }

# The link's window: the launcher opens it; wait until it is mapped and
# painted, grab it, end the launcher.
cat >"$work/link.sh" <<'INSIDE'
#!/usr/bin/env bash
set -euo pipefail
durvik="$1"; shot="$2"
"$durvik" &
pid=$!
window=""
for _ in $(seq 1 100); do
    window="$(xwininfo -root -children | awk '/"Durvik": \(/ {print $1; exit}')"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "The link's window did not appear." >&2; kill "$pid"; exit 1; }
sleep 1.5  # the first paint
import -window "$window" "$shot"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
INSIDE
chmod +x "$work/link.sh"
XDG_CONFIG_HOME="$work/config" HOME="$work" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$work/link.sh" "$PWD/$bin/durvik" "$work/shots/link.png"

# A palette of 64 colours keeps the text sharp and the files small.
mkdir -p docs
for pair in editor:screenshot check:check reduced:reduced plan:plan link:link; do
    from="$work/shots/${pair%%:*}.png"
    out="docs/${pair##*:}.png"
    convert "$from" -strip -colors 64 "PNG8:$out"
    echo "Wrote $out ($(stat -c %s "$out") bytes)"
done
