#!/usr/bin/env bash
# The one test command: installs what is missing, builds, starts the test
# database servers, runs every test and stops the servers again.
# Extra arguments are passed to ctest, e.g. scripts/run-tests.sh -R Inventur -V
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
started=$(date +%s)

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build

ENVFILE=build/test-servers.env

trap 'bash scripts/test-servers.sh stop || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bash scripts/test-servers.sh start "$ENVFILE"
# shellcheck source=/dev/null
source "$ENVFILE"

export QT_QPA_PLATFORM=offscreen

rc=0
ctest --test-dir build --output-on-failure -j2 "$@" || rc=$?

# The Debian package: built, unpacked into a private root and tried there.
if [ $# -eq 0 ]; then
  echo "== Debian package"
  bash scripts/check-package.sh build || rc=1
fi

# The benchmark's figures at a tenth of the store size, one repetition each
# (the full size: scripts/run-bench.sh). Missed targets are reported, not
# failed: the figures depend on the machine.
if [ "${VK_BENCH:-1}" != 0 ] && [ $# -eq 0 ]; then
  echo "== Benchmark (5,000 articles, one repetition; full size: scripts/run-bench.sh)"
  build/tools/bench/vkbench --articles 5000 --reps 1 --data build/bench --program build/src/app/VkInventur \
    || echo "== Benchmark ended with exit code $?"
fi

# The same suite under AddressSanitizer/UndefinedBehaviorSanitizer, and the
# fuzz targets (VK_SANITIZERS=0 skips them, e.g. while working on one test).
# They need about as long again as everything before; on a machine too slow
# for both within the CI's time they are left out, and that is said.
elapsed=$(( $(date +%s) - started ))
if [ "${VK_SANITIZERS:-1}" != 0 ] && [ $# -eq 0 ]; then
  if [ "$elapsed" -gt "${VK_SANITIZER_BUDGET:-2100}" ]; then
    echo "== Sanitizer build and fuzzing LEFT OUT: the first run took ${elapsed}s (budget ${VK_SANITIZER_BUDGET:-2100}s)."
  else
    bash scripts/run-sanitizers.sh || rc=$?
  fi
fi
exit "$rc"
