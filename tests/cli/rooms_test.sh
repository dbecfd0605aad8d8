#!/bin/sh
# The command line's rooms stand on each other in one order, on top of the engine:
#   terminal/ < input/ < options/ < output/ < run/ < provenance/ < app/
# A file includes from its own room, from one below it, or from the engine and fields/, never
# from a room above, and every source file sits in a room. rooms_test.sh CLI_FOLDER
set -eu
cli=$1
rank() {
    case $1 in
    terminal/*) echo 1 ;;
    input/*) echo 2 ;;
    options/*) echo 3 ;;
    output/*) echo 4 ;;
    run/*) echo 5 ;;
    provenance/*) echo 6 ;;
    app/*) echo 7 ;;
    *) echo 9 ;;
    esac
}
failed=0
cd "$cli"
for file in $(find . -type f ! -name CMakeLists.txt | sed 's|^\./||' | sort); do
    own=$(rank "$file")
    case $file in
    */*/*) own=9 ;; # a room holds no folders
    esac
    if [ "$own" = 9 ]; then
        echo "$file: in no room"
        failed=1
        continue
    fi
    for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
        case $included in
        cli/*) ;;
        engine/* | fields/*) continue ;;
        *)
            echo "$file includes $included, neither the command line's, the engine's nor fields/"
            failed=1
            continue
            ;;
        esac
        if [ "$(rank "${included#cli/}")" -gt "$own" ]; then
            echo "$file includes $included, from a room above its own"
            failed=1
        fi
    done
done
[ "$failed" = 0 ] && echo "every include of the command line stays in its room or goes down"
exit "$failed"
