#!/bin/sh
# The desktop program before its window: --help and --version print and succeed without a
# display; without any display, or with one that cannot be reached, one line and exit 1, never
# an abort; a refused draw path is quoted escaped.
#   start_without_window_test.sh QUILEM
set -u
quilem=$1
failures=0
# expect NAME STATUS STDOUT-PATTERN STDERR-TEXT -- COMMAND...
expect() {
    name=$1 status=$2 out_pattern=$3 err_text=$4
    shift 5
    out=$("$@" 2>/tmp/start_without_window_test.$$)
    got=$?
    err=$(cat /tmp/start_without_window_test.$$)
    rm -f /tmp/start_without_window_test.$$
    if [ "$got" != "$status" ] || ! printf '%s\n' "$out" | grep -qE "$out_pattern" || [ "$err" != "$err_text" ]; then
        echo "$name: exit $got, stdout:"; printf '%s\n' "$out"; echo "stderr:"; printf '%s\n' "$err"
        failures=$((failures + 1))
    else
        echo "$name: ok"
    fi
}
bare="env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"
no_display="quilem: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); quilem-cli writes the same files without one"
unreachable="quilem: the window cannot be opened: no display that the toolkit can reach; quilem-cli writes the same files without one"

expect help 0 '^Usage: quilem' '' -- $bare "$quilem" --help
expect version 0 '^quilem [0-9]+\.[0-9]+\.[0-9]+$' '' -- $bare "$quilem" --version
expect no_display 1 '^$' "$no_display" -- $bare "$quilem"
expect unreachable_display 1 '^$' "$unreachable" -- $bare DISPLAY=:4711 "$quilem"
expect escaped_draw_path 2 '^$' \
    "quilem: QUILEM_DRAW_PATH=x\\x1b]0;T\\x07\\nquilem: forged\\xc2\\x9b names no draw path; the paths are avx512, avx2 and plain." \
    -- env QT_QPA_PLATFORM=offscreen "QUILEM_DRAW_PATH=$(printf 'x\033]0;T\007\nquilem: forged\302\233')" "$quilem"
exit $failures
