#!/usr/bin/env bash
# The package's user unit under a user manager of its own, beside a journal of its own: with
# every sandboxing setting of the unit, the monitor runs, and its start and stop entries arrive.
# Only the program's path and the name it watches are changed, by a drop-in.
# Usage: user-unit.sh PROGRAM
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
program=$(realpath "$1")

if [ -z "${USER_UNIT_INSIDE:-}" ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "skipped: a user manager beside a journal of its own needs root here" >&2
        exit 77
    fi
    if [ ! -x /lib/systemd/systemd ] || ! command -v systemctl >/dev/null; then
        echo "skipped: no systemd (Debian package systemd)" >&2
        exit 77
    fi
    USER_UNIT_INSIDE=1 exec "$source_dir/scripts/private-journal" "$0" "$@"
fi

# Inside: this /run is the private journal's own. A user manager starts only where the system
# was booted with systemd, which that folder tells.
mkdir -p /run/systemd/system
export XDG_RUNTIME_DIR=/run/user/$(id -u)
mkdir -p "$XDG_RUNTIME_DIR"
work=$(mktemp -d)
manager=
watched=
finish() {
    [ -z "$watched" ] || kill "$watched" 2>/dev/null || true
    if [ -n "$manager" ]; then
        systemctl --user stop tarnweld 2>/dev/null || true
        kill "$manager" 2>/dev/null || true
        wait "$manager" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap finish EXIT

export XDG_CONFIG_HOME=$work/config
units=$XDG_CONFIG_HOME/systemd/user
mkdir -p "$units/tarnweld.service.d"
cp "$source_dir/packaging/tarnweld.service" "$units/"
name=twunit$$
name=${name:0:15}
cp "$(command -v sleep)" "$work/$name"
cat >"$units/tarnweld.service.d/test.conf" <<CONF
[Service]
ExecStart=
ExecStart=$program 2000 $name
CONF

/lib/systemd/systemd --user >"$work/manager.log" 2>&1 &
manager=$!

# Waits up to two minutes for a command to succeed: the monitor runs at the idle class.
eventually() {
    for _ in $(seq 1200); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
entry() {
    journalctl --no-pager -o cat TARNWELD_EVENT="$1" TARNWELD_PROGRAM="$name" | grep -q .
}

if ! eventually test -S "$XDG_RUNTIME_DIR/systemd/private"; then
    echo "skipped: the user manager did not start here:" >&2
    cat "$work/manager.log" >&2
    exit 77
fi
systemctl --user start tarnweld
"$work/$name" 600 &
watched=$!
status=0
if ! eventually entry start; then
    echo "no start entry arrived" >&2
    status=1
fi
kill "$watched"
wait "$watched" 2>/dev/null || true
watched=
if [ "$status" = 0 ] && ! eventually entry stop; then
    echo "no stop entry arrived" >&2
    status=1
fi
state=$(systemctl --user show -p ActiveState --value tarnweld)
if [ "$state" != active ]; then
    echo "the unit is $state" >&2
    status=1
fi
# The sandboxing as systemd weighs it: 9.6 of 10 without any, below 3 with what the unit takes.
exposure=$(systemd-analyze --user security --no-pager tarnweld 2>&1 |
    sed -n 's/.*Overall exposure level for tarnweld.service: \([0-9.]*\).*/\1/p')
echo "exposure: ${exposure:-unknown}" >&2
if [ -z "$exposure" ] || ! awk -v e="$exposure" 'BEGIN { exit !(e < 3) }'; then
    echo "the unit's exposure is ${exposure:-not told}, not below 3" >&2
    status=1
fi
if [ "$status" != 0 ]; then
    systemctl --user status --no-pager tarnweld >&2 || true
    journalctl --no-pager -n 30 >&2 || true
fi
exit "$status"
