#!/usr/bin/env bash
# A private D-Bus with ModemManager driving our AT card simulator, for trying
# Linkora's ModemManager backend by hand (the tests start the same with
# tests/fixture/mm_session.cpp). Runs until Ctrl-C, then stops everything.
#
#   scripts/mm-session.sh [BUILD_DIR] [-- linkora-atsim options, e.g. --pin 1234]
#
# It prints the bus address; in another shell:
#   LINKORA_MM_BUS=<address> build-test/bin/linkora --device mm --folder DIR
#   DBUS_SYSTEM_BUS_ADDRESS=<address> mmcli -L
#   linkora-atsim's control channel: abstract socket "linkora-card-control"
set -euo pipefail
build=${1:-build-test}
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
plugins=$(dirname "$(ls /usr/lib/*/ModemManager/libmm-plugin-generic.so /usr/lib/ModemManager/libmm-plugin-generic.so 2>/dev/null | head -1)")
[ -x /usr/sbin/ModemManager ] && [ -n "$plugins" ] || { echo "ModemManager is not installed (scripts/setup.sh)" >&2; exit 1; }

pids=()
stop() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop EXIT INT TERM

out=$(mktemp)
dbus-daemon --session --nofork --print-address=1 >"$out" &
pids+=($!)
for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
address=$(head -1 "$out")
rm -f "$out"

DBUS_SESSION_BUS_ADDRESS=$address /usr/sbin/ModemManager --test-session --test-enable --no-auto-scan \
  --test-no-udev --test-no-suspend-resume --test-plugin-dir="$plugins" &
pids+=($!)
simlog=$(mktemp)
"$build/bin/linkora-atsim" --socket linkora-card "$@" >"$simlog" &
pids+=($!)
# The simulator says so once its port listens.
for _ in $(seq 100); do grep -q "^linkora-atsim: socket" "$simlog" && break; sleep 0.05; done
rm -f "$simlog"
for _ in $(seq 100); do
  DBUS_SESSION_BUS_ADDRESS=$address dbus-send --session --print-reply --dest=org.freedesktop.ModemManager1 \
    /org/freedesktop/ModemManager1 org.freedesktop.ModemManager1.Test.SetProfile \
    string:linkora-card string:generic array:string:abstract:linkora-card >/dev/null 2>&1 && break
  sleep 0.1
done
echo "LINKORA_MM_BUS=$address"
wait
