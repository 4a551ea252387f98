# What the shell tests under Wine share: the build's prefix, quiet; failing with a reason;
# Windows' form of a path; the service Tarnweld's state under Wine's service control manager.
# Source it with the build folder in $build.
# shellcheck shell=bash
export WINEPREFIX=${build:?}/wineprefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
wine=/usr/lib/wine/wine64

# Whether a process of this prefix runs whose command line matches the pattern: other prefixes
# (the other build's tests, run beside these) may run the same programs.
prefix_runs() {
    local pid
    for pid in $(pgrep -f "$1"); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
            return 0
    done
    return 1
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
windows_path() { $wine winepath -w "$1" 2>/dev/null | tr -d '\r'; }

service_query() { $wine sc query Tarnweld 2>/dev/null | tr -d '\r'; }
service_state() { service_query | sed -n 's/^ *STATE *: *[0-9]* *//p'; }

# Waits until the service is in a state. The program runs at the idle class, so on a busy
# machine it comes up late: the wait is long, and a passing test does not use it up.
wait_for_service_state() {
    for _ in $(seq 1200); do
        [ "$(service_state)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the service is not $1: $(service_query)"
}
