#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the desktop files, then
# starts the installed program once (offscreen) as a new user would: its
# program folder must be seeded from the installed defaults, its windows made,
# and a SIGTERM must end it cleanly with its settings written.
#   install_and_start.sh BUILD_DIR
set -euo pipefail
build="$1"
cmake --build "$build" --target linkora linkora-sim linkora_english linkora_resources linkora_icons >/dev/null
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill -KILL $pid 2>/dev/null; rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/linkora bin/linkora-sim lib/linkora/libvelkdev.so lib/linkora/linkora-sound.so lib/linkora/language/english.so \
         share/linkora/allconfig.ran share/linkora/config.ran share/linkora/help/linkora.html \
         share/applications/org.linkora.Linkora.desktop share/metainfo/org.linkora.Linkora.metainfo.xml \
         share/icons/hicolor/scalable/apps/org.linkora.Linkora.svg; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/org.linkora.Linkora.png"
  [ -s "$png" ] || fail "no ${size}px icon"
done
desktop-file-validate "$prefix/share/applications/org.linkora.Linkora.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/org.linkora.Linkora.metainfo.xml" >/dev/null || fail "metainfo"
grep -q '^Exec=linkora --device auto$' "$prefix/share/applications/org.linkora.Linkora.desktop" || fail "Exec line"

# The installed program, started from elsewhere, for a user with an empty home.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen LINKORA_STARTUP_TRACE="$work/trace"
cd "$work"
"$prefix/bin/linkora" >"$work/out" 2>&1 &
pid=$!
# Wait (at most 60 s, sanitizer builds are slow) until every window exists.
for _ in $(seq 600); do
  grep -q '^windows-created ' "$work/trace" 2>/dev/null && break
  kill -0 $pid 2>/dev/null || { cat "$work/out" >&2; fail "the program ended at start"; }
  sleep 0.1
done
grep -q '^windows-created ' "$work/trace" || fail "the windows were not made within 60 s"
folder="$XDG_DATA_HOME/linkora"
for f in allconfig.ran config.ran defaultcfg.ran help/linkora.html language/english.so resource/image/start.jpg; do
  [ -e "$folder/$f" ] || fail "the program folder lacks $f"
done
kill -TERM $pid
rc=0; wait $pid || rc=$?
pid=""
[ "$rc" -eq 0 ] || { cat "$work/out" >&2; fail "exit code $rc after SIGTERM"; }
[ -s "$folder/db.dat" ] || fail "no db.dat after the run"
echo "installed into $prefix, started, seeded $folder, ended cleanly"
