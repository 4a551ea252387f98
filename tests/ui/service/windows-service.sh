#!/usr/bin/env bash
# The service under Wine's service control manager, in the build's prefix: without its event
# source it does not run; with it, net start starts it, a watched helper's start and stop reach
# ReportEventW (as Wine traces the services it starts, in the prefix's services.log), sc stop
# ends it with the end of watching recorded, and start parameters stand in for its command line.
# Usage: windows-service.sh BUILD-FOLDER
set -euo pipefail
build=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../../support/wine-test.sh
source "$(dirname "$0")/../../support/wine-test.sh"
trace=$WINEPREFIX/services.log
source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Tarnweld'
work=$(mktemp -d)
helpers=()
cleanup() {
    local helper
    for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null || true; done
    $wine sc stop Tarnweld >/dev/null 2>&1 || true
    $wine sc delete Tarnweld >/dev/null 2>&1 || true
    $wine reg delete "$source_key" /f >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

[ -f "$trace" ] || fail "no $trace: start the prefix with scripts/wine-prefix"
[ -z "$(service_state)" ] || fail "a service Tarnweld is there already: $(service_query)"
start_of_trace=$(stat -c %s "$trace")
# The trace since the test began.
traced() { tail -c +"$((start_of_trace + 1))" "$trace"; }

# Waits for COUNT entries of an event id whose first string is this program.
wait_for_event() {
    local count=$1 id=$2 program=$3
    for _ in $(seq 1200); do
        [ "$(traced | grep -A1 "ReportEventW (.*,0x0004,0x0000,0x0000000$id," |
            grep -c "ReportEventW L\"$program\"")" -ge "$count" ] && return 0
        sleep 0.1
    done
    fail "not $count of event $id for $program in: $(traced)"
}

for name in tw-service tw-started; do
    cp "$build/windows-tests/tarnweld_test_sleeper.exe" "$work/$name.exe"
done
start_helper() {
    "$wine" "$work/$1.exe" 600 &
    helpers+=($!)
}

program=$(windows_path "$build/tarnweld-service.exe")
$wine sc create Tarnweld binPath= "\"$program\" 2000 \"tw-service.exe\"" >/dev/null ||
    fail "sc create"

# Without the source, its entries would reach nobody: it stops with "element not found".
$wine sc start Tarnweld >/dev/null 2>&1 || true
wait_for_service_state STOPPED
service_query | grep -q 'WIN32_EXIT_CODE *: *1168 ' ||
    fail "stopped without its source: $(service_query)"

$wine reg add "$source_key" /v EventMessageFile /t REG_EXPAND_SZ \
    /d "$(windows_path "$build/tarnweld.exe")" /f >/dev/null
$wine net start Tarnweld >/dev/null || fail "net start"
wait_for_service_state RUNNING
service_query | grep -q 'TYPE *: *10 ' ||
    fail "not a service of its own process: $(service_query)"

start_helper tw-service
wait_for_event 1 1 tw-service.exe
kill "${helpers[-1]}"
wait_for_event 1 2 tw-service.exe
# Each entry: information (4), category 0, its id, 13 strings; the first five: program, pid,
# computer, seconds and the log line.
traced | grep -A5 "ReportEventW (.*,0x0004,0x0000,0x00000002,[0-9A-F]*,0x000d," | tr '\n' ' ' |
    grep -q "L\"tw-service.exe\" .*L\"[0-9]*\" .*L\"[^\"]*\" .*L\"[0-9]*\" .*L\"[0-9:]*\\\\t[^\"]*\\\\ttw-service.exe ([0-9]*)\\\\t[0-9:]*\\\\t00:00:00\"" ||
    fail "the stop's strings: $(traced)"

# Stopped with a watched instance still running; the process goes with it.
start_helper tw-service
wait_for_event 2 1 tw-service.exe
began=$(date +%s%N)
$wine sc stop Tarnweld >/dev/null || fail "sc stop"
wait_for_service_state STOPPED
echo "sc stop to STOPPED: $((($(date +%s%N) - began) / 1000000)) ms"
service_query | grep -q 'WIN32_EXIT_CODE *: *0 ' || fail "stopped with a failure: $(service_query)"
# The stop ends watching as the close box does: the instance still running is unwatched, then
# the monitor's end, after its watch at the start.
wait_for_event 1 5 tw-service.exe
headers=$(traced | grep -o 'ReportEventW ([0-9A-F]*,0x0004,0x0000,0x0000000[0-9],' | sed 's/.*,0x0000000//; s/,$//' | tr -d '\n')
[ "$headers" = 312156 ] || fail "the events in order: $headers"
for _ in $(seq 200); do
    prefix_runs 'tarnweld-service\.exe 2000' || break
    sleep 0.1
done
! prefix_runs 'tarnweld-service\.exe 2000' || fail "the service's process is still there"

# Start parameters stand in for the command line's arguments.
$wine sc start Tarnweld 2000 tw-started.exe >/dev/null || fail "sc start with parameters"
wait_for_service_state RUNNING
start_helper tw-started
wait_for_event 1 1 tw-started.exe
echo "service: no source refused, started, events traced, stopped, started with parameters"
