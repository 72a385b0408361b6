#!/usr/bin/env bash
# Makes the pictures of the user manual (demo/Hilfe/bilder) from the running
# demo program on a virtual screen, under a non-German system language, and
# fails when a picture that a help page shows can no longer be made.
#
#   scripts/help-screenshots.sh [OUTPUT_FOLDER] [--update]
#
# OUTPUT_FOLDER defaults to build/help-screenshots; --update copies the
# pictures into demo/Hilfe/bilder. The programs are taken from VK_PROGRAM and
# VK_DEMODB (default: build/src/app/VkInventur, build/tools/demodb/vkdemodb).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$repo/build/help-screenshots}
update=0
[[ ${2:-} == --update ]] && update=1
program=${VK_PROGRAM:-$repo/build/src/app/VkInventur}
demodb=${VK_DEMODB:-$repo/build/tools/demodb/vkdemodb}

for tool in "$program" "$demodb"; do
  if [[ ! -x $tool ]]; then
    echo "help-screenshots: $tool fehlt (erst bauen)" >&2
    exit 1
  fi
done
if ! command -v xvfb-run >/dev/null; then
  echo "help-screenshots: xvfb-run fehlt (Paket xvfb)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$demodb" --sqlite "$work/demo.db" --reports "$repo/demo/REPORT" --scripts "$repo/demo/SQL" --bookings 40 \
  --settings "$work/VARNIK.INI" --help-folder "$repo/demo/Hilfe" >/dev/null

rm -rf "$out"
mkdir -p "$out"
# The pictures show what a user on a server terminal sees: no German system locale.
LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb VK_HELP_SCREENSHOTS="$out" \
  timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" \
  "$program" "/K=$work/VARNIK" /U=ADMIN /P=admin

# Every picture a help page shows must have been made.
missing=0
while read -r picture; do
  if [[ ! -s $out/$picture ]]; then
    echo "help-screenshots: Bild $picture konnte nicht erstellt werden" >&2
    missing=1
  fi
done < <(grep -oh 'src="bilder/[^"]*\.png"' "$repo"/demo/Hilfe/*.htm | sed 's/^src="bilder\///; s/"$//' | sort -u)
[[ $missing -eq 0 ]] || exit 1

if [[ $update -eq 1 ]]; then
  mkdir -p "$repo/demo/Hilfe/bilder"
  cp "$out"/*.png "$repo/demo/Hilfe/bilder/"
fi
echo "help-screenshots: $(ls "$out" | wc -l) Bilder in $out"
