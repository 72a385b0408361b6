#!/usr/bin/env bash
# Builds and runs the benchmark (tools/bench, program vkbench) on SQLite, and
# on MariaDB and Firebird over loopback, and prints a table per engine and the
# targets.
#
#   scripts/run-bench.sh [--articles N] [--engine sqlite|mariadb|firebird|all] [--reps N] [--no-reference]
#                        [--cases count,diff,...] [--data DIR] [--stop-servers]
#
# The demo stores are built on first use and kept (SQLite files under
# build/bench, MariaDB databases vkbench_* on the test server, Firebird files
# vkbench_*.fdb in the test server's folder), so a second run only measures. --articles 5000 gives a quick run at a tenth of the size.
# The database servers are started by scripts/test-servers.sh (servers
# already running are reused) and left running for the tests unless --stop-servers is given.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

stop_servers=0
args=()
data=build/bench
while [ $# -gt 0 ]; do
  case "$1" in
    --stop-servers) stop_servers=1 ;;
    --data) data=$2; shift ;;
    --data=*) data=${1#--data=} ;;
    *) args+=("$1") ;;
  esac
  shift
done

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target vkbench VkInventur

ENVFILE=build/test-servers.env
if [ "$stop_servers" = 1 ]; then
  trap 'bash scripts/test-servers.sh stop || true' EXIT
fi
bash scripts/test-servers.sh start "$ENVFILE"
# shellcheck source=/dev/null
source "$ENVFILE"

export QT_QPA_PLATFORM=offscreen
mkdir -p "$data"
build/tools/bench/vkbench --data "$data" --program build/src/app/VkInventur ${args[@]+"${args[@]}"}
