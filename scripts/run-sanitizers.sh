#!/usr/bin/env bash
# The whole test suite once more in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), then every fuzz target for a bounded
# time from its committed seed inputs. Expects the test servers' variables
# in the environment (scripts/run-tests.sh sets them).
# VK_FUZZ_SECONDS sets the time per fuzz target (default 30).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=build-asan
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVK_SANITIZE=ON -DVK_FUZZ=ON >/dev/null
cmake --build "$build"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_odr_violation=0
export LSAN_OPTIONS=suppressions=$(pwd)/tests/fuzz/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

rc=0
echo "== Fuzzing"
seconds=${VK_FUZZ_SECONDS:-20}
work=$(mktemp -d)
for fuzzer in "$build"/tests/fuzz/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus="tests/fuzz/corpus/${name#fuzz_}"
  mkdir -p "$work/$name"
  cp -r "$corpus"/. "$work/$name"/ 2>/dev/null || true
  if "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
       -artifact_prefix="$work/$name-" "$work/$name" > "$work/$name.log" 2>&1; then
    runs=$(grep -E '^stat::number_of_executed_units' "$work/$name.log" | awk '{print $2}')
    echo "$name: ${runs:-?} inputs in ${seconds}s, no crash, hang or leak"
  else
    echo "$name: FAILED"
    tail -40 "$work/$name.log"
    rc=1
  fi
done
rm -rf "$work"

# Last, so that its summary closes the output.
echo "== Test suite with AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir "$build" --output-on-failure -j2 --timeout 1500 || rc=$?
exit "$rc"
