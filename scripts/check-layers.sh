#!/usr/bin/env bash
# Fails when a file includes a header of a layer above its own. The game's libraries depend one way,
# from the bottom: core, services, player, factory, parking, gui, templates, scenes; engine/ never
# includes game/. Tests follow the layer they test (tests/game/<lib> may include tests/game/<lower>).
# Usage: check-layers.sh [source dir]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
layers=(core services player factory parking gui templates scenes)
rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}

status=0
check() { # <folder> <its layer>
    local folder=$1 layer=$2 own file line target r
    own=$(rank "$layer")
    [ -d "$root/$folder" ] || return 0
    while IFS=: read -r file line target; do
        r=$(rank "$target")
        if [ "$r" -gt "$own" ]; then
            echo "${file#"$root"/}:$line: includes ${target}, a layer above ${layer}" >&2
            status=1
        fi
    done < <(grep -rnoE '^#include "((tests/)?game|\.\.)/[a-z]+/' "$root/$folder" --include='*.hpp' --include='*.cpp' |
             sed -E 's#^([^:]+):([0-9]+):\#include "((tests/)?game|\.\.)/([a-z]+)/#\1:\2:\5#')
}

for lib in "${layers[@]}"; do
    check "game/$lib" "$lib"
    check "tests/game/$lib" "$lib"
done
if [ -d "$root/engine" ] && grep -rnE '^#include "game/' "$root/engine" --include='*.hpp' --include='*.cpp' >&2; then
    echo "engine/ includes the game" >&2
    status=1
fi
[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
