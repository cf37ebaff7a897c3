#!/usr/bin/env bash
# Configures and builds the libFuzzer targets in their own clang build folder, then runs each target
# for a while from its committed seed corpus. Any crash, sanitizer report, leak or timeout fails.
#
#   tests/scripts/run_fuzzers.sh BUILD_FOLDER [SECONDS_PER_TARGET=60]
#
# Environment: J294_FUZZ_JOBS (build jobs, default 4); J294_FUZZ_SEED (default 1). A fixed seed makes
# every run walk the same inputs, so a gate that passed here passes on any machine; give another seed
# (or 0 for a random one) to explore further. ccache is used when installed.
set -euo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: $0 BUILD_FOLDER [SECONDS_PER_TARGET]" >&2
    exit 2
fi

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="$1"
seconds="${2:-60}"
jobs="${J294_FUZZ_JOBS:-4}"
seed="${J294_FUZZ_SEED:-1}"
fuzz_dir="$source_dir/tests/fuzz"

launcher=()
if command -v ccache > /dev/null; then
    # Paths below the source's parent are hashed relative to it, so sibling checkouts share hits.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$source_dir")}"
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# A folder already configured for fuzzing (scripts/test's sanitizer build) is used as it is.
if ! grep -qs '^J294_FUZZ:BOOL=ON' "$build_dir/CMakeCache.txt"; then
    cmake -S "$source_dir" -B "$build_dir" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DJ294_FUZZ=ON -DJ294_SANITIZE=ON -DJ294_TESTS=OFF -DJ294_BENCHMARKS=OFF -DJ294_TOOLS=OFF \
        "${launcher[@]}"
fi

targets=()
for corpus in "$fuzz_dir"/corpus/*/; do
    targets+=("fuzz_$(basename "$corpus")")
done
if [[ ${#targets[@]} -eq 0 ]]; then
    echo "no seed corpora under $fuzz_dir/corpus" >&2
    exit 1
fi

ASAN_OPTIONS=detect_leaks=0 cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
    name="${target#fuzz_}"
    binary="$build_dir/fuzz/$target"
    work_corpus="$build_dir/fuzz-corpus/$name"
    artifacts="$build_dir/fuzz-artifacts/$name"
    mkdir -p "$work_corpus" "$artifacts"

    options=(-seed="$seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$artifacts/")
    if [[ -f "$fuzz_dir/$name.dict" ]]; then
        options+=(-dict="$fuzz_dir/$name.dict")
    fi

    echo "== $target for ${seconds}s, seed $seed"
    # New inputs go to the work corpus in the build folder; the committed seeds are only read.
    if ! "$binary" "${options[@]}" "$work_corpus" "$fuzz_dir/corpus/$name"; then
        echo "== $target FAILED; reproducer in $artifacts" >&2
        failed+=("$target")
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz targets failed: ${failed[*]}" >&2
    exit 1
fi
echo "all fuzz targets ran clean"
