#!/usr/bin/env bash
# Runs one test executable in a throw-away home, optionally inside a private X server
# and/or a private D-Bus session bus.
set -euo pipefail
xvfb=0; dbus=0
while [ $# -gt 0 ]; do
    case "$1" in
        --xvfb) xvfb=1; shift ;;
        --dbus) dbus=1; shift ;;
        *) break ;;
    esac
done
home=$(mktemp -d "${TMPDIR:-/tmp}/keyloft-test.XXXXXX")
xserver=
trap '[ -z "$xserver" ] || kill "$xserver" 2>/dev/null; rm -rf "$home"' EXIT
export HOME="$home"
export XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cmd=("$@")
if [ $dbus = 1 ]; then
    cmd=(dbus-run-session -- "${cmd[@]}")
fi
if [ $xvfb = 1 ]; then
    # The X server takes a free display number itself and writes it once it accepts
    # connections (-displayfd), so tests started at the same moment never pick the same
    # one, as they can with xvfb-run -a.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" 2>"$home/xvfb.log" &
    xserver=$!
    for _ in $(seq 600); do
        grep -q '^[0-9][0-9]*$' "$home/display" 2>/dev/null && break
        kill -0 "$xserver" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q '^[0-9][0-9]*$' "$home/display" 2>/dev/null; then
        echo "run-test.sh: the private X server did not start" >&2
        cat "$home/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$(head -n 1 "$home/display")"
    export QT_QPA_PLATFORM=xcb
fi
# Not exec: the trap above must still run to remove the home. A signal from the test runner (a timeout) is passed
# on to the test, and the test's exit status is ours.
set +e
"${cmd[@]}" <&0 &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
while :; do
    wait "$child"
    rc=$?
    kill -0 "$child" 2>/dev/null || break
done
exit "$rc"
