#!/usr/bin/env bash
# The Debian package that cpack makes from this build passes lintian without errors or warnings,
# and without the informational tags of a build that lacks Debian's usual hardening; fortified
# functions only where the build is optimised, since the C library fortifies nothing else.
# Usage: lintian.sh BUILD-FOLDER optimised|unoptimised
set -euo pipefail
build=$1
optimised=$2
if ! command -v lintian >/dev/null || ! command -v dpkg-deb >/dev/null; then
    echo "skipped: lintian and dpkg-dev are not installed" >&2
    exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
status=0
report=$(lintian --display-info --fail-on error,warning "$out"/*.deb 2>&1) || status=$?
grep -v "running with root privileges" <<<"$report" || true
missing=$(grep "hardening-" <<<"$report" || true)
if [ "$optimised" != optimised ]; then
    missing=$(grep -v "hardening-no-fortify-functions" <<<"$missing" || true)
fi
if [ -n "$missing" ]; then
    echo "the program lacks some of Debian's usual hardening" >&2
    status=1
fi
exit "$status"
