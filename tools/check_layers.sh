#!/bin/sh
# The editor's folders are layers; each includes only its own and those
# below it, so no include circle can form between them:
#   core     numbers, codec, cells, grids, files, protocol, the Ui interface,
#            the document, the loading and saving frames as readers and
#            writers see them
#   geo      polar computations                      (core)
#   survey   point coordinates from the observations,
#            the plan's model                        (core, geo)
#   formats  readers, writers, the format table      (core, geo, survey)
#   edit     the editor's commands, the Editor class  (core, geo, survey, formats)
#   gui      the Qt windows                           (everything above)
# Prints each include that breaks this and exits 1; run by CTest.
set -eu
cd "$(dirname "$0")/../editor"
allowed() {
    case "$1" in
        core) echo "core" ;;
        geo) echo "core geo" ;;
        survey) echo "core geo survey" ;;
        formats) echo "core geo survey formats" ;;
        edit) echo "core geo survey formats edit" ;;
        gui) echo "core geo survey formats edit gui" ;;
    esac
}
bad=0
for layer in core geo survey formats edit gui; do
    ok=$(allowed "$layer")
    for file in "$layer"/*.h "$layer"/*.cpp; do
        [ -f "$file" ] || continue
        for inc in $(sed -n 's/^#include "\([a-z_]*\)\/[^"]*"$/\1/p' "$file"); do
            case " $ok " in
                *" $inc "*) ;;
                *)
                    echo "editor/$file includes $inc/, a layer above $layer/"
                    bad=1
                    ;;
            esac
        done
    done
done
[ "$bad" -eq 0 ] || exit 1
echo "editor layers: core < geo < survey < formats < edit < gui, no include upwards"
