#!/bin/sh
# The engine's rooms stand on each other in one order, the vocabulary at the bottom:
#   vocabulary.h < random/ < draw/ < output/ < stage/ < run/
# A file includes from its own room or from one below it, never from one above, and the engine
# includes nothing of the front ends. rooms_test.sh ENGINE_FOLDER
set -eu
engine=$1
rank() {
    case $1 in
    vocabulary.h) echo 0 ;;
    random/*) echo 1 ;;
    draw/*) echo 2 ;;
    output/*) echo 3 ;;
    stage/*) echo 4 ;;
    run/*) echo 5 ;;
    *) echo 9 ;;
    esac
}
failed=0
cd "$engine"
for file in vocabulary.h */*.h */*.cpp; do
    own=$(rank "$file")
    if [ "$own" = 9 ]; then
        echo "$file: in no room"
        failed=1
    fi
    for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
        case $included in
        engine/*) ;;
        fields/*) continue ;;
        *)
            echo "$file includes $included, outside the engine"
            failed=1
            continue
            ;;
        esac
        if [ "$(rank "${included#engine/}")" -gt "$own" ]; then
            echo "$file includes $included, from a room above its own"
            failed=1
        fi
    done
done
[ "$failed" = 0 ] && echo "every include of the engine stays in its room or goes down"
exit "$failed"
