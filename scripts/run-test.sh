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
trap 'rm -rf "$home"' EXIT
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
    export QT_QPA_PLATFORM=xcb
    cmd=(xvfb-run -a -s "-screen 0 1280x1024x24" "${cmd[@]}")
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
