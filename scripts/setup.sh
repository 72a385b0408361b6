#!/usr/bin/env bash
# Installs every Debian package that building VkInventur, running it and
# running its tests needs. Does nothing (and needs no network) when all of
# them are installed already. Must run as root on Debian 12.
#
# No service is started by the installation: when the machine has no
# /usr/sbin/policy-rc.d, a temporary one that denies every start is put in
# place for the duration of apt-get (the test servers are started by
# scripts/test-servers.sh instead, on private ports and data folders).
set -euo pipefail

PACKAGES=(
    # build
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
    libsqlite3-dev libgtest-dev libgmock-dev
    # Excel workbooks of the lists
    libxlsxwriter-dev
    # Code 128 barcodes of the count list
    libzint-dev
    # runtime: Qt SQL drivers and serial port
    libqt6sql6-sqlite libqt6sql6-mysql libqt6sql6-ibase libqt6sql6-odbc
    libqt6serialport6 tdsodbc unixodbc
    # Qt's own German texts (file and print dialogs, standard buttons)
    qt6-translations-l10n
    # database servers and their command line clients, for the tests
    mariadb-server mariadb-client firebird3.0-server firebird3.0-utils
    # test tools: virtual serial ports, X server, screenshots, PDF checks
    socat xvfb xauth x11-apps imagemagick poppler-utils fonts-dejavu-core
    # reads the printed barcodes back (count list test)
    zbar-tools
    # pgrep (the demo start looks for its virtual screen); not in a minimal root
    procps
    # the Debian package and its checks
    dpkg-dev lintian
    # sanitizer and fuzzing build
    clang-14 libclang-rt-14-dev
)

# Password that the Firebird package sets for SYSDBA on a first install.
FB_SYSDBA_PASSWORD=${VK_FB_SYSDBA_PASSWORD:-masterkey}

POLICY_RC=/usr/sbin/policy-rc.d
POLICY_MARK="# vkinventur-setup: temporary, deny service starts during apt-get"

log() { printf 'setup.sh: %s\n' "$*" >&2; }

if [[ $(id -u) -ne 0 ]]; then
    log "must run as root"
    exit 1
fi

# A temporary policy-rc.d left behind by a killed earlier run.
if [[ -f $POLICY_RC ]] && grep -qxF "$POLICY_MARK" "$POLICY_RC"; then
    rm -f "$POLICY_RC"
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)
    if [[ $status != ii* ]]; then
        missing+=("$pkg")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    log "all ${#PACKAGES[@]} packages are installed"
    exit 0
fi

log "missing: ${missing[*]}"

# Firebird asks for the SYSDBA password in its config script: on a first
# install the answer to .../first_install is copied to .../new_password,
# which the postinst then writes into the security database. Preseed both.
if [[ " ${missing[*]} " == *" firebird3.0-server "* ]]; then
    debconf-set-selections <<EOF
firebird3.0-server shared/firebird/sysdba_password/first_install password $FB_SYSDBA_PASSWORD
firebird3.0-server shared/firebird/sysdba_password/new_password password $FB_SYSDBA_PASSWORD
EOF
fi

cleanup_policy() {
    if [[ -f $POLICY_RC ]] && grep -qxF "$POLICY_MARK" "$POLICY_RC"; then
        rm -f "$POLICY_RC"
    fi
}
if [[ ! -e $POLICY_RC ]]; then
    trap cleanup_policy EXIT
    printf '#!/bin/sh\n%s\nexit 101\n' "$POLICY_MARK" >"$POLICY_RC"
    chmod 0755 "$POLICY_RC"
fi

export DEBIAN_FRONTEND=noninteractive
apt_opts=(-o DPkg::Lock::Timeout=600)
apt-get "${apt_opts[@]}" update
apt-get "${apt_opts[@]}" install -y --no-install-recommends "${missing[@]}"

log "installed: ${missing[*]}"
