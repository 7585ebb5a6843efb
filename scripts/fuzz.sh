#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour checks on) and runs
# each for a while over a copy of its seed corpus in tests/fuzz/corpus.
#   bash scripts/fuzz.sh            20 s a target (what CI runs)
#   bash scripts/fuzz.sh 3600       an hour a target, by hand
# A crash leaves its input in build-fuzz/findings/<target>/ and fails the run.
set -euo pipefail
seconds="${1:-20}"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KEYLOFT_FUZZ_BUILD_DIR:-$here/build-fuzz}"
jobs=$(nproc 2>/dev/null || echo 4)
targets=(csv_reader csv_import json zip plist)

bash "$here/scripts/keyloft.sh" install
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKEYLOFT_FUZZ=ON -DKEYLOFT_BUILD_TESTS=OFF -DKEYLOFT_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"
failed=0
for t in "${targets[@]}"; do
    work=$(mktemp -d "${TMPDIR:-/tmp}/keyloft-fuzz-$t.XXXXXX")
    cp -r "$here/tests/fuzz/corpus/$t/." "$work/"
    findings="$build/findings/$t"
    mkdir -p "$findings"
    echo "== fuzz_$t for ${seconds}s"
    # Each target runs in a throw-away home, like the tests.
    if ! HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
        XDG_CACHE_HOME="$work/home/cache" \
        "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=3072 \
        -artifact_prefix="$findings/" -print_final_stats=1 "$work" 2>"$build/findings/$t.log"; then
        failed=1
        echo "fuzz_$t found a fault; its input is in $findings/" >&2
        tail -n 60 "$build/findings/$t.log" >&2
    else
        grep -E '^(stat::number_of_executed_units|Done )' "$build/findings/$t.log" || true
    fi
    rm -rf "$work"
done
exit $failed
