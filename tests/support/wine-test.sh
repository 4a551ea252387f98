# What the shell tests under Wine share: the build's prefix, quiet; failing with a reason;
# Windows' form of a path; the service Tarnweld's state under Wine's service control manager.
# Source it with the build folder in $build.
# shellcheck shell=bash
export WINEPREFIX=${build:?}/wineprefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
wine=/usr/lib/wine/wine64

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
