#!/usr/bin/env bash
# Runs every unit-test binary of a build as a developer runs one by hand: all its tests in one
# process, no ctest. Up to JOBS binaries at a time; one line each ("passed: NAME" or "FAILED: NAME",
# then the end of its output). The host-level binary is left out: each of its tests loads the module
# in a process of its own.
#
#   tests/scripts/run_whole_binaries.sh BUILD_FOLDER [JOBS=2]
set -uo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: $0 BUILD_FOLDER [JOBS]" >&2
    exit 2
fi
tests_dir="$(cd "$1/tests" && pwd)" || exit 1
jobs="${2:-2}"
logs=$(mktemp -d /tmp/j294-whole-XXXXXX)
trap 'rm -rf "$logs"' EXIT

binaries=()
for binary in "$tests_dir"/tests_*; do
    [[ -f "$binary" && -x "$binary" && "$(basename "$binary")" != tests_host ]] && binaries+=("$binary")
done
if [[ ${#binaries[@]} -eq 0 ]]; then
    echo "FAILED: no unit-test binary in $tests_dir"
    exit 1
fi

for binary in "${binaries[@]}"; do
    while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do
        wait -n
    done
    name=$(basename "$binary")
    (cd "$tests_dir" && "$binary" >"$logs/$name.log" 2>&1; echo $? >"$logs/$name.status") &
done
wait

failed=0
for binary in "${binaries[@]}"; do
    name=$(basename "$binary")
    if [[ "$(cat "$logs/$name.status" 2>/dev/null)" == 0 ]]; then
        echo "passed: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name (exit status $(cat "$logs/$name.status" 2>/dev/null || echo none))"
        grep -E '^\[  FAILED  \]' "$logs/$name.log" | sort -u
        tail -n 20 "$logs/$name.log"
    fi
done
[[ $failed -eq 0 ]]
