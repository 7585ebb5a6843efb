#!/usr/bin/env bash
# The desktop knows Keyloft: `cmake --install` places the launcher entry, the sync-key MIME
# type, the icons and the AppStream file; xdg-mime then names Keyloft for keyloft: addresses
# and .synckey files, and xdg-open hands both to the Keyloft that is already running.
# Arguments: the build folder. Runs inside run-test.sh's throw-away home.
set -euo pipefail
build=$1
prefix=$HOME/prefix
fail() { echo "FAIL: $*" >&2; [ -f "$HOME/first.log" ] && sed 's/^/  first: /' "$HOME/first.log" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
for f in bin/Keyloft share/applications/app.keyloft.Keyloft.desktop share/mime/packages/app.keyloft.Keyloft.xml \
         share/metainfo/app.keyloft.Keyloft.metainfo.xml share/icons/hicolor/48x48/apps/app.keyloft.Keyloft.png \
         share/icons/hicolor/256x256/apps/app.keyloft.Keyloft.png \
         share/icons/hicolor/scalable/apps/app.keyloft.Keyloft.svg; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$share/applications/app.keyloft.Keyloft.desktop" | grep -v '^.*: hint:' && fail "desktop file"
appstreamcli validate --no-net "$share/metainfo/app.keyloft.Keyloft.metainfo.xml" >/dev/null || fail "metainfo"

# The installed data as the user's own desktop data.
export XDG_DATA_HOME=$share XDG_DATA_DIRS=$share:/usr/share PATH=$prefix/bin:$PATH
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
update-mime-database "$share/mime"
update-desktop-database "$share/applications"

key=$HOME/Backup.synckey
printf 'not a real key' >"$key"
[ "$(xdg-mime query filetype "$key")" = application/x-keyloft-synckey ] || fail "filetype: $(xdg-mime query filetype "$key")"
[ "$(xdg-mime query default application/x-keyloft-synckey)" = app.keyloft.Keyloft.desktop ] || fail "synckey handler"
[ "$(xdg-mime query default x-scheme-handler/keyloft)" = app.keyloft.Keyloft.desktop ] || fail "scheme handler"

# A running Keyloft; what xdg-open starts hands its arguments over and ends.
Keyloft >"$HOME/first.log" 2>&1 &
first=$!
trap 'kill $first 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/Keyloft.instance" ] && break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/Keyloft.instance" ] || fail "the first Keyloft does not listen"
[ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ] || fail "runtime folder is not private"

# xdg-open asks for a display before it looks up handlers; the offscreen Keyloft needs none.
export DISPLAY=${DISPLAY:-:0}
timeout 20 xdg-open 'keyloft://sync/start?from=desktop' || fail "xdg-open keyloft:"
timeout 20 xdg-open "$key" || fail "xdg-open .synckey"
for _ in $(seq 100); do
    grep -q "Open file request for Sync Key accepted" "$HOME/first.log" && grep -q "ignores address with scheme \"keyloft\"" "$HOME/first.log" && break
    sleep 0.1
done
grep -q "Received open file request: $key" "$HOME/first.log" || fail "the .synckey did not reach the running Keyloft"
grep -q "Open file request for Sync Key accepted" "$HOME/first.log" || fail "the .synckey was not accepted"
grep -q "ignores address with scheme \"keyloft\"" "$HOME/first.log" || fail "the keyloft: address did not reach the session"
kill -0 $first || fail "the first Keyloft ended"
echo "desktop integration: ok"
