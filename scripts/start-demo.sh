#!/usr/bin/env bash
# Sets up everything on a fresh machine and starts VkInventur on the embedded
# demo database. Creates the demo store and its settings file on first use.
# Extra arguments go to the program, e.g. scripts/start-demo.sh /U=ADMIN /P=admin
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo=$(pwd)

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target VkInventur vkdemodb

run="$repo/demo/run"
mkdir -p "$run"
if [ ! -f "$run/demo.db" ]; then
  echo "Erzeuge die Demo-Datenbank $run/demo.db ..."
  build/tools/demodb/vkdemodb --sqlite "$run/demo.db" \
    --reports "$repo/demo/REPORT" --scripts "$repo/demo/SQL" --bookings 40 \
    --settings "$run/VARNIK.INI" --help-folder "$repo/demo/Hilfe"
fi

args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  args=(/U=ADMIN)
  echo "Anmeldung: Benutzer ADMIN, Kennwort admin (oder ZAEHL/zaehl, GAST/gast)."
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No desktop here: run on a virtual screen, e.g. for screenshots with
  # "DISPLAY=:99 import -window root shot.png".
  echo "Kein Bildschirm gefunden: starte auf dem virtuellen Bildschirm :99 (Xvfb)."
  if ! pgrep -f "Xvfb :99" >/dev/null; then
    Xvfb :99 -screen 0 1280x800x24 >/dev/null 2>&1 &
    sleep 1
  fi
  export DISPLAY=:99
fi
exec build/src/app/VkInventur "/K=$run/VARNIK" "${args[@]}"
