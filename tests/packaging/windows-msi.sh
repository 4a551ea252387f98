#!/usr/bin/env bash
# The installer as an administrator runs it, under Wine's msiexec /qn in the build's prefix:
# an unpacked copy writes nothing to the event log; an older version installs the service, which
# runs and writes its events; an install over it upgrades it, stops and removes the service and
# registers the logon start; the logon start's command line runs the installed program, whose
# starts and stops reach ReportEventW as Wine traces them, and so does the end of watching at a
# logoff; a rebuilt package of the same version replaces it; an uninstall stops the service and
# leaves nothing behind; a property that would break the command line that starts the program
# is refused.
# Usage: windows-msi.sh BUILD-FOLDER [x64|x86]
# An x86 package installs as on 64-bit Windows: into Program Files (x86), its registry values in
# the 32-bit view, which the prefix's 32-bit tools read.
set -euo pipefail
build=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../support/wine-test.sh
source "$(dirname "$0")/../support/wine-test.sh"
drive_c=$WINEPREFIX/drive_c
program_files='Program Files'
if [ "${2:-x64}" = x86 ]; then
    wine=/usr/lib/wine/wine
    program_files='Program Files (x86)'
fi
folder="$drive_c/$program_files/Tarnweld"
source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Tarnweld'
service_key='HKLM\SYSTEM\CurrentControlSet\Services\Tarnweld'
services_trace=$WINEPREFIX/services.log
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
work=$(mktemp -d)
program=
helper=
cleanup() {
    [ -z "$program" ] || kill "$program" 2>/dev/null || true
    [ -z "$helper" ] || kill "$helper" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

msiexec() { $wine msiexec "$@" /qn; }
key_exists() { $wine reg query "$1" >/dev/null 2>&1; }
value_of() { $wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
installed_products() {
    $wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
        tr -d '\r' | grep -c 'DisplayName *REG_SZ *Tarnweld$' || true
}
shortcut() { find "$drive_c" -name Tarnweld.lnk -path '*Start Menu/Programs*' | head -n 1; }

# Nothing of the package is left: files, folder, shortcut, event source, logon start, product.
expect_nothing_installed() {
    [ ! -e "$folder" ] || fail "$1: $folder is still there"
    [ -z "$(shortcut)" ] || fail "$1: the Start-menu shortcut is still there"
    ! key_exists "$source_key" || fail "$1: the event source is still registered"
    [ -z "$(value_of "$run_key" Tarnweld)" ] || fail "$1: the logon start is still there"
    [ "$(installed_products)" = 0 ] || fail "$1: the product is still listed"
    expect_no_service "$1"
}

# The service is gone, and its process with it.
expect_no_service() {
    ! key_exists "$service_key" || fail "$1: the service is still there"
    ! prefix_runs 'tarnweld-service\.exe' || fail "$1: the service still runs"
}

# msiexec from a batch file gets the command line as it stands; its exit status is msiexec's
# (as far as an exit status carries it).
msiexec_as_typed() {
    printf 'msiexec %s\r\nexit %%ERRORLEVEL%%\r\n' "$1" >"$work/typed.cmd"
    $wine cmd /c "$(windows_path "$work/typed.cmd")" >/dev/null 2>&1
}

# The arguments of a command line, one a line, each without its quotation marks.
arguments_of() { grep -oE '"[^"]*"|[^ "]+' <<<"$1" | sed 's/^"\(.*\)"$/\1/'; }

expect_installed() {
    local file
    for file in tarnweld.exe tarnweld-report.exe README.md LICENSE; do
        [ -f "$folder/$file" ] || fail "$1: $file is missing"
    done
    [ -n "$(shortcut)" ] || fail "$1: no Start-menu shortcut"
    [ "$(value_of "$source_key" EventMessageFile)" = "C:\\$program_files\\Tarnweld\\tarnweld.exe" ] ||
        fail "$1: EventMessageFile is '$(value_of "$source_key" EventMessageFile)'"
    $wine reg query "$source_key" /v EventMessageFile | grep -q REG_EXPAND_SZ ||
        fail "$1: EventMessageFile is not REG_EXPAND_SZ"
    [ "$(value_of "$source_key" TypesSupported)" = 0x6 ] || fail "$1: TypesSupported"
    [ "$(installed_products)" = 1 ] || fail "$1: $(installed_products) products are listed"
}

# Runs a command line under Wine's event-log trace, its output and trace kept in $work.
start_traced() {
    WINEDEBUG=+eventlog "$wine" "$@" >"$work/out" 2>"$work/trace" &
    program=$!
}

stop_traced() {
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    program=
}

# Waits until a file holds at least COUNT lines that match a pattern. The program runs at the
# idle class, so on a busy machine its first refresh may come late: the wait is long, and a
# passing test does not use it up.
wait_for() {
    local count=$1 pattern=$2 file=$3
    for _ in $(seq 1200); do
        [ "$(grep -c "$pattern" "$file" || true)" -ge "$count" ] && return 0
        sleep 0.1
    done
    fail "not $count of '$pattern' in: $(cat "$file")"
}

# A watched helper that runs until the program has seen it start, then ends, so that the
# program sees its stop too however late it came up.
cp "$build/windows-tests/tarnweld_test_sleeper.exe" "$work/tw-logon.exe"
start_helper() {
    "$wine" "$work/tw-logon.exe" 600 &
    helper=$!
}

end_helper() {
    kill "$helper" 2>/dev/null || true
    wait "$helper" 2>/dev/null || true
    helper=
}

msiexec /x "$(windows_path "$build/tarnweld.msi")" >/dev/null 2>&1 || true
expect_nothing_installed "before"

# An unpacked copy, on the stream: no source registered, nothing written.
start_helper
TARNWELD_UI=stream start_traced "$build/tarnweld.exe" 2000 tw-logon.exe
wait_for 1 'tw-logon\.exe (' "$work/out"
end_helper
wait_for 2 'tw-logon\.exe (' "$work/out"
stop_traced
! grep -q 'RegisterEventSource\|ReportEvent' "$work/trace" ||
    fail "the unpacked copy wrote to the event log: $(cat "$work/trace")"

# The older version as a service: an empty interval is 2000, the names are separated by | and
# each is quoted, one with a blank included.
older=$(windows_path "$build/windows-tests/tarnweld-0.9.0.msi")
traced_from=$(stat -c %s "$services_trace")
msiexec_as_typed "/i \"$older\" /qn MODE=service PROGRAMS=\"tw-logon.exe|Creative Cloud.exe\" INTERVAL=\"\"" ||
    fail "the older version does not install as a service"
expect_installed "older version"
[ -z "$(value_of "$run_key" Tarnweld)" ] || fail "a logon start beside the service"
[ "$(value_of "$service_key" Start)" = 0x2 ] || fail "the service does not start automatically"
[ "$(value_of "$service_key" ObjectName)" = LocalSystem ] || fail "the service's account"
# Windows' installer quotes the program's path; Wine's writes it as it stands.
image=$(value_of "$service_key" ImagePath)
[[ "$image" =~ ^\"?"C:\\$program_files\\Tarnweld\\tarnweld-service.exe"\"?' 2000 "tw-logon.exe" "Creative Cloud.exe"'$ ]] ||
    fail "the service's command line: $image"
wait_for_service_state RUNNING
start_helper
for id in 1 2; do
    for _ in $(seq 1200); do
        tail -c +"$((traced_from + 1))" "$services_trace" |
            grep -A1 "ReportEventW (.*,0x0004,0x0000,0x0000000$id," |
            grep -q 'ReportEventW L"tw-logon.exe"' && break
        sleep 0.1
    done
    tail -c +"$((traced_from + 1))" "$services_trace" | grep -A1 "0x0000000$id," |
        grep -q 'ReportEventW L"tw-logon.exe"' || fail "no event $id from the service"
    end_helper
done

msiexec /i "$(windows_path "$build/tarnweld.msi")" INTERVAL=3000 PROGRAMS=tw-logon.exe ||
    fail "the upgrade does not install"
expect_installed "upgrade"
expect_no_service "upgrade"
$wine "$folder/tarnweld-report.exe" --version | grep -q '^tarnweld-report ' ||
    fail "the installed tarnweld-report.exe does not run"
logon=$(value_of "$run_key" Tarnweld)
[ "$logon" = "\"C:\\$program_files\\Tarnweld\\tarnweld.exe\" 3000 \"tw-logon.exe\"" ] ||
    fail "logon start: $logon"
# The shortcut starts what was installed.
strings -el "$(shortcut)" | grep -qxF '3000 "tw-logon.exe"' ||
    fail "the shortcut's arguments: $(strings -el "$(shortcut)")"

# The logon start's command line: the quoted program, then its arguments. It shows the window
# where there is a display, as at a logon.
installed=${logon#\"}
installed=${installed%%\"*}
# Quoted in the pattern: the backslashes of the path are no escapes there.
mapfile -t arguments < <(arguments_of "${logon#"\"$installed\" "}")
[ "${arguments[*]}" = "3000 tw-logon.exe" ] || fail "the logon start's arguments: ${arguments[*]}"
start_helper
start_traced "$installed" "${arguments[@]}"
wait_for 1 "ReportEventW .*,0x00000001," "$work/trace"
end_helper
wait_for 1 "ReportEventW .*,0x00000002," "$work/trace"
stop_traced
grep -q 'RegisterEventSourceW ((null),L"Tarnweld")' "$work/trace" ||
    fail "no event source Tarnweld: $(cat "$work/trace")"
# The strings of the first entry of an id in the trace, one a line, without the L"…" around them.
strings_of() {
    local id=$1 count=$2
    grep -A"$((count + 20))" "ReportEventW ([0-9A-F]*,0x0004,0x0000,0x0000000$id,0\{8,16\},0x$(printf %04x "$count"),0x00000000," \
        "$work/trace" | grep -o 'L".*"' | sed 's/^L"//; s/"$//' | head -n "$count" >"$work/strings.$id"
    [ "$(wc -l <"$work/strings.$id")" = "$count" ] ||
        fail "no event $id with $count strings: $(cat "$work/trace")"
}
# Each entry: information (4), category 0, its id, no user (a null pointer, 8 or 16 digits by
# the build), its strings, no data. Of a start and
# a stop: program, pid, computer, seconds, and the line: time, computer, program (pid), run time,
# idle time; then for machines program, computer, monitor, time, boot, the process's start,
# account and session.
time='[0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
for id in 1 2; do
    strings_of "$id" 13
    [ "$id" = 2 ] || pid=$(sed -n 2p "$work/strings.$id")
    computer=$(sed -n 3p "$work/strings.$id")
    if [ "$id" = 1 ]; then times="00:00:00\\\\t$time"; else times="$time\\\\t00:00:00"; fi
    head -n 5 "$work/strings.$id" | tr '\n' ' ' | grep -q "^tw-logon.exe $pid $computer [0-9]* $time\\\\t$computer\\\\ttw-logon.exe ($pid)\\\\t$times $" ||
        fail "event $id strings: $(cat "$work/strings.$id")"
    tail -n 8 "$work/strings.$id" | tr '\n' ' ' |
        grep -Eq "^tw-logon.exe $computer [0-9a-f]{32} [0-9]+ [0-9]+ [0-9]+ [^ ]+\\\\[^ ]+ [0-9]+ $" ||
        fail "event $id strings for machines: $(cat "$work/strings.$id")"
done
# The start of watching: the computer twice, monitor, time, boot, then the interval, the
# version and the names, escaped and exact.
strings_of 3 9
[ "$(sed -n '1,2p;6p;8,9p' "$work/strings.3" | xargs)" = "$computer $computer 3000 tw-logon.exe tw-logon.exe" ] ||
    fail "event 3 strings: $(cat "$work/strings.3")"

# A logoff while the helper runs, the end of the session sent to the window as the system sends
# it: the program tells that watching ended while the helper ran, then that it ended, and ends.
start_helper
start_traced "$installed" "${arguments[@]}"
wait_for 1 "ReportEventW .*,0x00000001," "$work/trace"
status=0
"$wine" "$build/windows-tests/tarnweld_test_end_session.exe" "Tarnweld Refresh 3000 ms" || status=$?
[ "$status" = 0 ] || fail "the window did not take the end of the session ($status)"
for _ in $(seq 200); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$program" || status=$?
program=
end_helper
[ "$status" = 0 ] || fail "the program ended with the session with status $status"
ids=$(grep -o 'ReportEventW ([0-9A-F]*,0x0004,0x0000,0x0000000[0-9]' "$work/trace" |
    sed 's/.*0x0000000//' | xargs)
[ "$ids" = "3 1 5 6" ] || fail "events $ids at the end of the session: $(cat "$work/trace")"
strings_of 3 9
monitor=$(sed -n 3p "$work/strings.3")
strings_of 1 13
strings_of 5 13
# The instance the start told of, with no line of its own, its seconds, and the same values for
# machines; then the end, of the same monitor.
[ "$(sed -n '1,3p;5,8p' "$work/strings.5" | xargs)" = "tw-logon.exe $(sed -n 2p "$work/strings.1") $computer tw-logon.exe $computer $monitor" ] ||
    fail "event 5 strings: $(cat "$work/strings.5")"
[ -z "$(sed -n 5p "$work/strings.5")" ] || fail "event 5 has a line: $(cat "$work/strings.5")"
[ "$(sed -n '11,13p' "$work/strings.5")" = "$(sed -n '11,13p' "$work/strings.1")" ] ||
    fail "event 5 is not of the start's process: $(cat "$work/strings.5")"
strings_of 6 5
[ "$(sed -n '1,3p' "$work/strings.6" | xargs)" = "$computer $computer $monitor" ] ||
    fail "event 6 strings: $(cat "$work/strings.6")"

# A rebuilt package of the same version has a product code of its own, and replaces the
# installed one; then the service, which the uninstall stops first.
msiexec /i "$(windows_path "$build/windows-tests/tarnweld-rebuilt.msi")" MODE=service \
    PROGRAMS=tw-logon.exe || fail "the rebuilt package does not install"
expect_installed "rebuilt package"
[ -z "$(value_of "$run_key" Tarnweld)" ] || fail "the rebuilt package kept the logon start"
wait_for_service_state RUNNING
msiexec /x "$(windows_path "$build/windows-tests/tarnweld-rebuilt.msi")" ||
    fail "the uninstall fails"
expect_nothing_installed "uninstall"

# A value that would break the command line, or one that cannot start the program, is refused
# before anything is written, with 1603, the installer's failure.
msi=$(windows_path "$build/tarnweld.msi")
refused() {
    local status=0
    msiexec_as_typed "/i \"$msi\" /qn /l*v \"$(windows_path "$work/log")\" $1" || status=$?
    [ "$status" = $((1603 % 256)) ] || fail "$1: msiexec ended with $status"
    grep -aq "$2" "$work/log" || fail "$1: no message in the log"
    expect_nothing_installed "$1"
}
# (Wine's msiexec drops quotation marks from the command line, so the values with one are
# checked by the installer's own tests.)
refused "PROGRAMS=\"a$(printf '\001')b.exe\"" 'holds a quotation mark or a control character'
refused "INTERVAL=\"2000$(printf '\t')x\"" 'holds a quotation mark or a control character'
refused 'PROGRAMS="excel.exe winword.exe"' 'separates the names to watch with |'
refused 'MODE=window' 'MODE is logon'
# Past Windows' limit: 8,200 one-letter names make a command line of more than 32,800
# characters. Too long for a batch file's line, it is passed as one argument.
status=0
msiexec /i "$msi" /l*v "$(windows_path "$work/log")" \
    "PROGRAMS=$(printf 'a|%.0s' $(seq 8200))" >/dev/null 2>&1 || status=$?
[ "$status" = $((1603 % 256)) ] || fail "a long PROGRAMS: msiexec ended with $status"
grep -aq 'no program whose command line is longer than 32766' "$work/log" ||
    fail "a long PROGRAMS: no message in the log"
expect_nothing_installed "a long PROGRAMS"
echo "install, service, upgrade, logon start, event log, refusals and uninstall: as expected"
