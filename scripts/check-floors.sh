#!/usr/bin/env bash
# The program is built in floors, and a file may include only its own floor and the floors below:
#
#   0  platform/                       paths, drives, files, INI files, processes, report channel
#   1  engine/ media/ analysis/core/   the logic without windows, and the tools' media core
#   1  tools/ analysis/qrvrate/        the tool programs, beside the engine
#   2  widgets/                        what several windows share
#   3  dialogs/
#   4  tabs/ analysis/                 the tab forms and the analysis window
#   5  shell/                          the main window, its menus, the help viewer, the entry
#
# Tests, benchmarks, fuzz targets and desktop files may include anything. Prints every include that
# runs up a floor (file, line and the include) and fails when there is one.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

floor_of() {
    case "$1" in
    platform/*) echo 0 ;;
    engine/* | media/* | analysis/core/* | tools/* | analysis/qrvrate/*) echo 1 ;;
    widgets/*) echo 2 ;;
    dialogs/*) echo 3 ;;
    tabs/* | analysis/*) echo 4 ;;
    shell/*) echo 5 ;;
    *) echo "" ;;
    esac
}

status=0
while IFS= read -r file; do
    own=$(floor_of "$file")
    [ -n "$own" ] || continue
    while IFS=: read -r line include; do
        target=$(floor_of "$include")
        [ -n "$target" ] || continue
        if [ "$target" -gt "$own" ]; then
            echo "$file:$line: includes \"$include\" from a higher floor"
            status=1
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
        sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1:\2/')
done < <(find platform engine media analysis tools widgets dialogs tabs shell \
    -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)

if [ "$status" -ne 0 ]; then
    echo "Some files include a higher floor; see the table at the top of scripts/check-floors.sh."
fi
exit "$status"
