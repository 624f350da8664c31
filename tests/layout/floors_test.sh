#!/usr/bin/env bash
# The floor check passes on the tree as it is and fails, naming the file and the include, when a
# lower floor includes a higher one.
set -euo pipefail
source_dir=$1
check=$source_dir/scripts/check-floors.sh

bash "$check" "$source_dir" >/dev/null

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{platform,engine,widgets,dialogs,tabs,analysis/core,shell}
printf '#include "platform/files.h"\n#include "widgets/text8.h"\n' >"$tree/dialogs/ok.cpp"
printf '#include "engine/engine.h"\n' >"$tree/analysis/core/ok.cpp"
bash "$check" "$tree" >/dev/null

# Each of these runs up a floor.
planted=(
    'widgets/picker.cpp|dialogs/Mess.h'
    'dialogs/Edit.cpp|shell/topwin.h'
    'engine/interp.cpp|widgets/text8.h'
    'analysis/core/qrvfile.cpp|analysis/Tune.h'
    'platform/files.h|engine/engine.h'
    'tabs/Quarv.cpp|shell/topwin.h'
)
for entry in "${planted[@]}"; do
    file=${entry%%|*}
    include=${entry##*|}
    printf '#include <string>\n  #  include "%s"\n' "$include" >"$tree/$file"
    if output=$(bash "$check" "$tree"); then
        echo "not caught: $file including $include"
        exit 1
    fi
    grep -qF "$file:2: includes \"$include\"" <<<"$output" || {
        echo "the report does not name $file and $include:"
        echo "$output"
        exit 1
    }
    rm "$tree/$file"
done
echo "floor check: every planted include caught"
