#!/bin/sh
# The editor's bottom layer (number texts, codec, cells, text grids, files,
# protocol, the Ui interface, the document and the save frame) includes only
# itself and the standard library: nothing from formats/, edit/, geo/ or gui/,
# and not the editor's commands (core/editor.h, core/loadframe.h). Prints each
# include that breaks this and exits 1; run by CTest.
set -eu
cd "$(dirname "$0")/../editor/core"
bottom="numbers codec cells textgrid files protocol ui document deleted_rows reduced_originals saveframe"
allowed=$(for f in $bottom; do printf 'core/%s.h\n' "$f"; done)
for f in $bottom; do
    for file in "$f.h" "$f.cpp"; do
        [ -f "$file" ] || continue
        grep -o '#include "[^"]*"' "$file" | sed 's/#include "\(.*\)"/\1/' | while read -r inc; do
            if ! printf '%s\n' "$allowed" | grep -qx "$inc"; then
                echo "editor/core/$file includes $inc, above the bottom layer"
                echo bad >"${TMPDIR:-/tmp}/check_layers.$$"
            fi
        done
    done
done
if [ -f "${TMPDIR:-/tmp}/check_layers.$$" ]; then
    rm -f "${TMPDIR:-/tmp}/check_layers.$$"
    exit 1
fi
echo "bottom layer: $(echo $bottom | wc -w) modules include nothing above them"
