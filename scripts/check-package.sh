#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a private
# root and tries the installed program there: its dependencies, --help, and a
# count list from the command line on a demo store made by the installed
# generator. lintian must report no error.
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
fail=0
passed=0
failed=0
check() { # NAME COMMAND...
    local name=$1
    shift
    if "$@"; then
        echo "package: $name: ok"
        passed=$((passed + 1))
    else
        echo "package: $name: FAILED"
        failed=$((failed + 1))
        fail=1
    fi
}

rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/package/vkinventur_*_amd64.deb 2>/dev/null | head -n 1 || true)
if [[ -z $deb ]]; then
    echo "package: no vkinventur_<version>_amd64.deb was built"
    exit 1
fi
echo "package: $(basename "$deb")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"
info=$work/info.txt
dpkg-deb -I "$deb" >"$info"

depends=$(sed -n 's/^ Depends: //p' "$info")
has_depends() {
    local pkg
    local needed=(libqt6widgets6 libqt6sql6 libqt6printsupport6 qt6-qpa-plugins
        libqt6sql6-sqlite libqt6sql6-mysql libqt6sql6-ibase)
    if objdump -p "$root/usr/bin/VkInventur" | grep -q 'NEEDED.*libQt6SerialPort'; then
        needed+=(libqt6serialport6)
    fi
    # The barcodes of the count list: zint's library, found by dpkg-shlibdeps.
    if objdump -p "$root/usr/bin/VkInventur" | grep -q 'NEEDED.*libzint'; then
        [[ $depends == *libzint* ]] || { echo "  missing dependency: libzint"; return 1; }
    fi
    for pkg in "${needed[@]}"; do
        [[ ", $depends," == *", $pkg"[\ ,]* ]] || { echo "  missing dependency: $pkg"; return 1; }
    done
    # A server is for trying out; a workstation reaches the host's.
    [[ $depends != *mariadb-server* && $depends != *firebird3.0-server* ]] || { echo "  a database server is required"; return 1; }
    grep -q '^ Recommends: .*mariadb-server' "$info"
}
check "dependencies" has_depends
# Every dependency is installed here or can be installed from the package lists.
deps_resolvable() {
    dpkg-checkbuilddeps -d "$depends" /dev/null 2>/dev/null && return 0
    apt-get -s -o Debug::NoLocking=1 install "$(readlink -f "$deb")" >/dev/null 2>&1
}
check "dependencies installable" deps_resolvable

for f in usr/bin/VkInventur usr/bin/vkdemodb usr/bin/vkinventur-demo \
    usr/share/applications/vkinventur.desktop usr/share/icons/hicolor/scalable/apps/vkinventur.svg \
    usr/share/man/man1/VkInventur.1.gz usr/share/vkinventur/Hilfe/Inhaltsverzeichnis.htm \
    usr/share/doc/vkinventur/copyright; do
    check "file /$f" test -e "$root/$f"
done

help_ok() {
    local out
    out=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/VkInventur" --help) || return 1
    [[ $out == *"--list=count"* ]]
}
check "installed VkInventur --help" help_ok
man_ok() {
    zcat "$root/usr/share/man/man1/VkInventur.1.gz" | grep -q -- 'list=count'
}
check "man page holds the command-line help" man_ok

# The demo store through the unpacked start script, which runs the programs
# beside it.
count_list_ok() {
    local demo=$work/demo
    VK_DEMO_DIR=$demo QT_QPA_PLATFORM=offscreen "$root/usr/bin/vkinventur-demo" /U=ADMIN /P=admin --list=count \
        --out="$work/count.htm" >"$work/demo.log" 2>&1 || { cat "$work/demo.log"; return 1; }
    [[ -s $work/count.htm ]] && grep -q 'Zählliste' "$work/count.htm"
}
check "count list of the installed program on the demo store" count_list_ok

lintian_ok() {
    local out
    out=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
    printf '%s\n' "$out" | sed 's/^/  /'
    ! printf '%s\n' "$out" | grep -q '^E: '
}
check "lintian reports no error" lintian_ok

echo "package: $passed passed, $failed failed"
exit $fail
