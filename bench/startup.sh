#!/usr/bin/env bash
# Start-up cost of the program as a person meets it: the optimised build
# started under a private X server, five times, each in a fresh program folder
# (seeded from the defaults) and then a second time in that same folder.
# For each start: the time from exec to the splash on screen, to all windows
# created, and the resident memory 5 s after the start (with its heap part).
#
#   bench/startup.sh [BUILD_DIR] [RUNS]      (default build-bench, 5)
#
# The program notes its milestones in the file named by LINKORA_STARTUP_TRACE.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build-bench}"
runs="${2:-5}"
bin="$build/bin/linkora"
if [ ! -x "$bin" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLINKORA_TESTS=OFF -DLINKORA_BENCH=ON >/dev/null
  cmake --build "$build" --target linkora linkora_english linkora_resources >/dev/null
fi

work="$(mktemp -d)"
export XDG_RUNTIME_DIR="$work/run"   # a lock of our own: another Linkora may be running
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A private X server on the first free display.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"
unset QT_QPA_PLATFORM

ms() { echo "scale=1; ($2 - $1) / 1000000" | bc; }
kb() { awk -v k="$2" '$1 == k":" { print $2 }' "/proc/$1/status"; }

# One start: prints "splash_ms windows_ms rss_kb anon_kb media".
start() {
  local folder="$1" trace="$work/trace"
  rm -f "$trace"
  local t0; t0=$(date +%s%N)
  LINKORA_STARTUP_TRACE="$trace" "$bin" --folder "$folder" >/dev/null 2>&1 &
  local pid=$!
  local until=$((t0 + 5000000000))
  while [ "$(date +%s%N)" -lt "$until" ]; do sleep 0.1; done
  local rss anon media
  rss=$(kb $pid VmRSS); anon=$(kb $pid RssAnon)
  media=$(grep -c -E 'libgst|gstreamer' "/proc/$pid/maps" || true)
  kill -TERM $pid; wait $pid 2>/dev/null || true
  local splash windows
  splash=$(awk '$1 == "splash-shown" { print $2; exit }' "$trace")
  windows=$(awk '$1 == "windows-created" { print $2; exit }' "$trace")
  echo "$(ms "$t0" "$splash") $(ms "$t0" "$windows") $rss $anon $media"
}

printf '%-6s %-7s %10s %12s %10s %10s %s\n' run start splash_ms windows_ms rss_MiB anon_MiB gst_maps
for i in $(seq "$runs"); do
  folder="$work/folder$i"
  for which in fresh second; do
    read -r s w r a g < <(start "$folder")
    printf '%-6s %-7s %10s %12s %10.1f %10.1f %s\n' "$i" "$which" "$s" "$w" "$(echo "$r/1024" | bc -l)" "$(echo "$a/1024" | bc -l)" "$g"
  done
done
