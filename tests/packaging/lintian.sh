#!/usr/bin/env bash
# The Debian package that cpack makes from this build passes lintian without errors or warnings.
# Usage: lintian.sh BUILD-FOLDER
set -euo pipefail
build=$1
if ! command -v lintian >/dev/null || ! command -v dpkg-deb >/dev/null; then
    echo "skipped: lintian and dpkg-dev are not installed" >&2
    exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
status=0
report=$(lintian --fail-on error,warning "$out"/*.deb 2>&1) || status=$?
grep -v "running with root privileges" <<<"$report" || true
exit "$status"
