#!/usr/bin/env bash
# Starts and stops the database servers that the tests use, on loopback only.
#
#   scripts/test-servers.sh start [ENVFILE]   start (or reuse) both servers and
#                                             write a sourceable file of exports
#   scripts/test-servers.sh stop              stop the servers this script started
#
# Work folder: ${VK_TEST_SERVER_DIR:-/tmp/vk-test-servers}
#   mariadb/       private MariaDB data folder, socket, pid file, log
#   firebird/      pid files and log of the Firebird guard started here, and
#                  root/, the server's private root: the installation's files
#                  with a firebird.conf of its own (bound to 127.0.0.1 only)
#   firebird-db/   folder (owned by user firebird) for the tests' .fdb files
#
# Variables written to ENVFILE (a server that could not be started is left out):
#   VK_TEST_MYSQL_HOST VK_TEST_MYSQL_PORT VK_TEST_MYSQL_USER VK_TEST_MYSQL_PASSWORD
#   VK_TEST_FB_HOST VK_TEST_FB_PORT VK_TEST_FB_USER VK_TEST_FB_PASSWORD
#   VK_TEST_FB_DIR VK_TEST_FB_ISQL
#
# A server that cannot be started is reported on stderr; `start` then fails
# only when CI=true (in CI every database test must really run).
#
# Both servers listen on 127.0.0.1 only, and everything connects there: the
# host file a Debian installation writes also names ::1 "localhost", so a
# server bound to "localhost" may listen on IPv6 alone. To keep that from
# coming back unnoticed, `start` runs in a private mount namespace whose
# /etc/hosts resolves "localhost" to ::1 first (VK_TEST_V6_HOSTS=0: not).
set -euo pipefail

WORK=${VK_TEST_SERVER_DIR:-/tmp/vk-test-servers}

MY_USER=vktest
MY_PASSWORD=vktest
MY_PORT_FIRST=33061
MY_PORT_LAST=33160
MY_START_TIMEOUT=30

FB_HOST=127.0.0.1
FB_PORT=3050
FB_USER=SYSDBA
FB_PASSWORD=masterkey
FB_START_TIMEOUT=30
FB_ETC=/etc/firebird/3.0
FB_VAR=/var/lib/firebird/3.0
FB_SEC_DB=$FB_VAR/system/security3.fdb
FB_SEC_SQL=/usr/share/firebird/3.0/security.sql
FB_LOCK_DIR=/tmp/firebird
FB_ROOT_INSTALLED=""
FB_RUN_DIR=/run/firebird3.0

unset ISC_USER ISC_PASSWORD

log() { printf 'test-servers: %s\n' "$*" >&2; }

is_ci() {
    case "${CI:-}" in
        true | TRUE | True | 1 | yes) return 0 ;;
        *) return 1 ;;
    esac
}

# True when PID is a running (not zombie) process.
alive() {
    local pid=$1 state
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    [[ -r /proc/$pid/stat ]] || return 1
    state=$(sed -e 's/^.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f1) || return 1
    [[ -n $state && $state != Z && $state != X ]]
}

cmdline_of() {
    { tr '\0' ' ' <"/proc/$1/cmdline"; } 2>/dev/null || true
}

read_pid() {
    local f=$1 pid=""
    if [[ -f $f ]]; then
        read -r pid <"$f" 2>/dev/null || true
    fi
    printf '%s' "$pid"
}

# True when something accepts TCP connections on 127.0.0.1:PORT.
port_in_use() {
    timeout 3 bash -c "exec 3<>/dev/tcp/127.0.0.1/$1" 2>/dev/null
}

# Sends TERM to PID, waits up to SECONDS for it to end, then KILL.
terminate() {
    local pid=$1 seconds=${2:-30} i
    alive "$pid" || return 0
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < seconds * 10; i++)); do
        alive "$pid" || return 0
        sleep 0.1
    done
    log "pid $pid did not end within ${seconds}s, killing it"
    kill -KILL "$pid" 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
        alive "$pid" || return 0
        sleep 0.1
    done
}

# ---------------------------------------------------------------- MariaDB --

MY_DIR=$WORK/mariadb
MY_DATA=$MY_DIR/data
MY_PIDFILE=$MY_DIR/mariadbd.pid
MY_PORTFILE=$MY_DIR/port
MY_LOG=$MY_DIR/mariadbd.log
MY_SOCKET=$MY_DIR/mariadbd.sock
# A unix socket path must stay below 108 bytes.
if ((${#MY_SOCKET} > 100)); then
    MY_SOCKET=/tmp/vk-mariadbd-$(printf '%s' "$WORK" | cksum | cut -d' ' -f1).sock
fi

MY_PORT=""

my_client() {
    mariadb --no-defaults --socket="$MY_SOCKET" --user=root
}

# mariadbd processes that serve our data folder (found even without pid file).
my_own_pids() {
    local p cmd
    for p in /proc/[0-9]*; do
        p=${p#/proc/}
        cmd=$(cmdline_of "$p")
        case "$cmd" in
            *mariadbd*"--datadir=$MY_DATA "* | *mysqld*"--datadir=$MY_DATA "*)
                alive "$p" && printf '%s\n' "$p"
                ;;
        esac
    done
    return 0
}

my_stop() {
    local pid pids
    pid=$(read_pid "$MY_PIDFILE")
    if alive "$pid"; then
        log "stopping MariaDB (pid $pid)"
        terminate "$pid" 60
    fi
    pids=$(my_own_pids)
    for pid in $pids; do
        log "stopping leftover MariaDB (pid $pid)"
        terminate "$pid" 60
    done
    rm -f "$MY_PIDFILE" "$MY_SOCKET" "$MY_SOCKET.lock"
}

my_ping() {
    mariadb-admin --no-defaults --socket="$MY_SOCKET" --user=root \
        --connect-timeout=2 ping >/dev/null 2>&1
}

my_create_users() {
    my_client <<EOF
CREATE USER IF NOT EXISTS '$MY_USER'@'127.0.0.1' IDENTIFIED BY '$MY_PASSWORD';
CREATE USER IF NOT EXISTS '$MY_USER'@'localhost' IDENTIFIED BY '$MY_PASSWORD';
ALTER USER '$MY_USER'@'127.0.0.1' IDENTIFIED BY '$MY_PASSWORD';
ALTER USER '$MY_USER'@'localhost' IDENTIFIED BY '$MY_PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO '$MY_USER'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$MY_USER'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
EOF
}

my_check_tcp() {
    mariadb --no-defaults --host=127.0.0.1 --port="$MY_PORT" --protocol=TCP \
        --user="$MY_USER" --password="$MY_PASSWORD" --connect-timeout=5 \
        --batch --skip-column-names -e 'SELECT 1' >/dev/null
}

# Starts mariadbd on port $1; returns 0 when it answers, 1 when it ended
# (e.g. port taken), 2 on time-out.
my_launch() {
    local port=$1 pid i
    rm -f "$MY_PIDFILE" "$MY_SOCKET" "$MY_SOCKET.lock"
    : >"$MY_LOG"
    (
        cd "$MY_DIR"
        exec setsid mariadbd --no-defaults \
            --datadir="$MY_DATA" --user=root \
            --socket="$MY_SOCKET" --port="$port" --bind-address=127.0.0.1 \
            --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
            --lower-case-table-names=1 --skip-log-bin --skip-name-resolve \
            --innodb-flush-log-at-trx-commit=0 --innodb-file-per-table=0 \
            --innodb-doublewrite=0 --innodb-flush-method=nosync \
            --pid-file="$MY_PIDFILE" --log-error="$MY_LOG"
    ) </dev/null >>"$MY_LOG" 2>&1 &
    pid=$!
    for ((i = 0; i < MY_START_TIMEOUT * 10; i++)); do
        if my_ping; then
            printf '%s\n' "$port" >"$MY_PORTFILE"
            return 0
        fi
        if ! alive "$pid"; then
            return 1
        fi
        sleep 0.1
    done
    terminate "$pid" 10
    return 2
}

my_start() {
    local pid port rc
    if ! command -v mariadbd >/dev/null || ! command -v mariadb-install-db >/dev/null; then
        log "MariaDB: mariadbd / mariadb-install-db not found (run scripts/setup.sh)"
        return 1
    fi
    mkdir -p "$MY_DIR"

    # Reuse a server started here earlier that still answers.
    pid=$(read_pid "$MY_PIDFILE")
    port=$(read_pid "$MY_PORTFILE")
    if alive "$pid" && [[ $(cmdline_of "$pid") == *"--datadir=$MY_DATA "* ]] \
        && [[ -n $port ]] && my_ping; then
        MY_PORT=$port
        log "MariaDB already running (pid $pid, port $MY_PORT)"
    else
        # Whatever is left over (stale pid file, socket, hung server) goes.
        my_stop

        if [[ ! -d $MY_DATA/mysql ]]; then
            rm -rf "$MY_DATA"
            log "MariaDB: creating data folder $MY_DATA"
            if ! mariadb-install-db --no-defaults --datadir="$MY_DATA" --user=root \
                --skip-test-db >"$MY_DIR/install-db.log" 2>&1; then
                log "MariaDB: mariadb-install-db failed:"
                tail -n 20 "$MY_DIR/install-db.log" >&2 || true
                rm -rf "$MY_DATA"
                return 1
            fi
        fi

        rc=1
        for ((port = MY_PORT_FIRST; port <= MY_PORT_LAST; port++)); do
            if port_in_use "$port"; then
                continue
            fi
            rc=0
            my_launch "$port" || rc=$?
            if [[ $rc -eq 0 ]]; then
                MY_PORT=$port
                break
            fi
            if [[ $rc -eq 1 ]] && grep -q 'Address already in use' "$MY_LOG"; then
                continue # lost a race for this port, try the next one
            fi
            break
        done
        if [[ -z $MY_PORT ]]; then
            case $rc in
                2) log "MariaDB: no answer within ${MY_START_TIMEOUT}s" ;;
                1) log "MariaDB: server ended during start" ;;
            esac
            [[ -f $MY_LOG ]] && tail -n 20 "$MY_LOG" >&2
            [[ $port -gt $MY_PORT_LAST ]] && log "MariaDB: no free port in $MY_PORT_FIRST-$MY_PORT_LAST"
            my_stop
            return 1
        fi
        log "MariaDB started (pid $(read_pid "$MY_PIDFILE"), port $MY_PORT)"
    fi

    if ! my_create_users; then
        log "MariaDB: creating user $MY_USER failed"
        return 1
    fi
    if ! my_check_tcp; then
        log "MariaDB: login as $MY_USER over TCP 127.0.0.1:$MY_PORT failed"
        return 1
    fi
    return 0
}

# --------------------------------------------------------------- Firebird --

FB_DIR=$WORK/firebird
FB_DB_DIR=$WORK/firebird-db
FB_SERVER_PIDFILE=$FB_DIR/firebird.pid # written by fbguard: the server's pid
FB_GUARD_PIDFILE=$FB_DIR/fbguard.pid   # written here: the guard's pid
FB_LOG=$FB_DIR/fbguard.log
FB_ROOT=$FB_DIR/root
FB_GUARD=""
FB_SERVER=""
FB_ISQL=""

as_firebird() {
    (cd / && runuser -u firebird -- "$@")
}

fb_find_binaries() {
    local d
    for d in /usr/sbin /usr/lib/firebird/3.0/bin /opt/firebird/bin; do
        [[ -z $FB_GUARD && -x $d/fbguard ]] && FB_GUARD=$d/fbguard
        [[ -z $FB_SERVER && -x $d/firebird ]] && FB_SERVER=$d/firebird
    done
    FB_ISQL=$(command -v isql-fb || true)
    for d in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0 /opt/firebird; do
        if [[ -z $FB_ROOT_INSTALLED && -f $d/firebird.conf && -d $d/plugins ]]; then
            FB_ROOT_INSTALLED=$d
        fi
    done
    [[ -n $FB_GUARD && -n $FB_SERVER && -n $FB_ISQL && -n $FB_ROOT_INSTALLED ]]
}

# The server's private root folder (FIREBIRD): links to the installation's
# files, and a copy of its firebird.conf that binds to $FB_HOST:$FB_PORT
# whatever the installation's own configuration says (Debian's binds to
# "localhost", which can mean ::1 alone).
fb_make_root() {
    local f
    rm -rf "$FB_ROOT"
    mkdir -p "$FB_ROOT"
    for f in "$FB_ROOT_INSTALLED"/*; do
        [[ $(basename "$f") == firebird.conf ]] && continue
        ln -s "$(readlink -f "$f")" "$FB_ROOT/$(basename "$f")"
    done
    {
        grep -vE '^[[:space:]]*(RemoteBindAddress|RemoteServicePort|RemoteServiceName|IPv6V6Only)[[:space:]]*=' \
            "$FB_ROOT_INSTALLED/firebird.conf" || true
        printf '\n# Test instance of scripts/test-servers.sh: loopback IPv4 only.\n'
        printf 'RemoteBindAddress = %s\nRemoteServicePort = %s\n' "$FB_HOST" "$FB_PORT"
    } >"$FB_ROOT/firebird.conf"
    chown -R -h firebird:firebird "$FB_ROOT"
}

# Creates and drops a database through the TCP server as SYSDBA with password $1.
# Optional $2: SQL to run while connected (e.g. ALTER USER).
fb_probe() {
    local password=$1 extra=${2:-} db out
    db=$FB_DB_DIR/probe-$$-$RANDOM.fdb
    out=$(
        cd / && "$FB_ISQL" -q -b 2>&1 <<EOF
CREATE DATABASE '$FB_HOST/$FB_PORT:$db' USER '$FB_USER' PASSWORD '$password' DEFAULT CHARACTER SET UTF8;
$extra
DROP DATABASE;
EOF
    ) && return 0
    FB_PROBE_ERROR=$out
    rm -f "$db" 2>/dev/null || true
    return 1
}

fb_password_file_value() {
    local line v=""
    [[ -r $FB_ETC/SYSDBA.password ]] || return 0
    line=$(grep -E '^[[:space:]]*ISC_PASSWORD=' "$FB_ETC/SYSDBA.password" | tail -n 1 || true)
    v=${line#*=}
    v=${v#\"}
    v=${v%\"}
    printf '%s' "$v"
}

# Keeps /etc/firebird/3.0/SYSDBA.password in step with the security database.
fb_write_password_file() {
    local f=$FB_ETC/SYSDBA.password
    [[ -f $f ]] || return 0
    [[ $(fb_password_file_value) == "$FB_PASSWORD" ]] && return 0
    if grep -qE '^[[:space:]]*ISC_PASSWORD=' "$f"; then
        sed -i -e "s/^[[:space:]]*ISC_PASSWORD=.*/ISC_PASSWORD=\"$FB_PASSWORD\"/" "$f"
    else
        printf 'ISC_PASSWORD="%s"\n' "$FB_PASSWORD" >>"$f"
    fi
}

# Directories and ownership the server needs (what the package's postinst and
# systemd-tmpfiles would set up on a booted system). Only while no server runs.
fb_prepare_system() {
    local d
    for d in "$FB_LOCK_DIR" "$FB_RUN_DIR"; do
        mkdir -p "$d"
        chown firebird:firebird "$d"
        chmod 0770 "$d"
    done
    # Lock files that an embedded access by root left behind.
    if [[ -n $(find "$FB_LOCK_DIR" "$FB_VAR" ! -user firebird -print -quit 2>/dev/null) ]]; then
        chown -R firebird:firebird "$FB_LOCK_DIR" "$FB_VAR"
    fi
    mkdir -p /var/log/firebird
    chown firebird:firebird /var/log/firebird
}

# Sets SYSDBA's password directly in the security database (server stopped).
fb_reset_sysdba_embedded() {
    local tmp
    if [[ ! -f $FB_SEC_DB ]]; then
        log "Firebird: $FB_SEC_DB missing, creating it from $FB_SEC_SQL"
        tmp=$FB_DIR/security3.fdb.new
        rm -f "$tmp"
        echo "CREATE DATABASE '$tmp';" | as_firebird "$FB_ISQL" -q -b || return 1
        as_firebird "$FB_ISQL" -q -b -user SYSDBA -i "$FB_SEC_SQL" "$tmp" || return 1
        install -o firebird -g firebird -m 0660 "$tmp" "$FB_SEC_DB"
        rm -f "$tmp"
    fi
    as_firebird "$FB_ISQL" -q -b -user SYSDBA "$FB_SEC_DB" <<EOF
CREATE OR ALTER USER $FB_USER PASSWORD '$FB_PASSWORD' USING PLUGIN Srp;
COMMIT;
EOF
}

fb_ours_running() {
    local gpid spid
    gpid=$(read_pid "$FB_GUARD_PIDFILE")
    spid=$(read_pid "$FB_SERVER_PIDFILE")
    { alive "$gpid" && [[ $(cmdline_of "$gpid") == *fbguard* ]]; } ||
        { alive "$spid" && [[ $(cmdline_of "$spid") == *firebird* ]]; }
}

fb_stop() {
    local gpid spid
    gpid=$(read_pid "$FB_GUARD_PIDFILE")
    spid=$(read_pid "$FB_SERVER_PIDFILE")
    if alive "$gpid" && [[ $(cmdline_of "$gpid") == *fbguard* ]]; then
        log "stopping Firebird guard (pid $gpid)"
        terminate "$gpid" 30 # the guard shuts its server down
    fi
    if alive "$spid" && [[ $(cmdline_of "$spid") == *firebird* ]]; then
        log "stopping Firebird server (pid $spid)"
        terminate "$spid" 30
    fi
    rm -f "$FB_GUARD_PIDFILE" "$FB_SERVER_PIDFILE"
}

fb_launch() {
    local i spid gpid
    rm -f "$FB_GUARD_PIDFILE" "$FB_SERVER_PIDFILE"
    : >"$FB_LOG"
    chown firebird:firebird "$FB_LOG"
    fb_make_root
    if ! as_firebird env FIREBIRD="$FB_ROOT" "$FB_GUARD" -daemon -forever -pidfile "$FB_SERVER_PIDFILE" \
        </dev/null >>"$FB_LOG" 2>&1; then
        log "Firebird: $FB_GUARD failed:"
        cat "$FB_LOG" >&2
        return 1
    fi
    for ((i = 0; i < FB_START_TIMEOUT * 10; i++)); do
        spid=$(read_pid "$FB_SERVER_PIDFILE")
        if alive "$spid" && port_in_use "$FB_PORT"; then
            gpid=$(awk '/^PPid:/ {print $2}' "/proc/$spid/status" 2>/dev/null || true)
            if [[ -n $gpid && $gpid != 1 ]] && [[ $(cmdline_of "$gpid") == *fbguard* ]]; then
                printf '%s\n' "$gpid" >"$FB_GUARD_PIDFILE"
            fi
            return 0
        fi
        sleep 0.1
    done
    log "Firebird: server not listening on $FB_HOST:$FB_PORT within ${FB_START_TIMEOUT}s (configuration $FB_ROOT/firebird.conf)"
    tail -n 20 "$FB_LOG" /var/log/firebird/firebird3.0.log 2>/dev/null >&2 || true
    fb_stop
    return 1
}

fb_start() {
    local other
    if ! getent passwd firebird >/dev/null; then
        log "Firebird: user 'firebird' does not exist (run scripts/setup.sh)"
        return 1
    fi
    if ! fb_find_binaries; then
        log "Firebird: fbguard / firebird / isql-fb not found (run scripts/setup.sh)"
        return 1
    fi

    mkdir -p "$FB_DIR" "$FB_DB_DIR"
    chown firebird:firebird "$FB_DIR" "$FB_DB_DIR"
    chmod 0777 "$FB_DB_DIR"
    if ! as_firebird test -w "$FB_DB_DIR" -a -x "$FB_DB_DIR"; then
        log "Firebird: user firebird cannot write to $FB_DB_DIR (a parent folder is closed to it)"
        return 1
    fi
    rm -f "$FB_DB_DIR"/probe-*.fdb

    if port_in_use "$FB_PORT"; then
        if fb_ours_running; then
            log "Firebird already running (started here, port $FB_PORT)"
        else
            log "Firebird: a server already listens on $FB_HOST:$FB_PORT, using it"
        fi
    else
        # Nothing listens: whatever pid files are left are stale.
        fb_stop
        fb_prepare_system
        if ! fb_reset_sysdba_embedded; then
            log "Firebird: setting the $FB_USER password in $FB_SEC_DB failed"
            return 1
        fi
        fb_write_password_file
        fb_launch || return 1
        log "Firebird started (guard pid $(read_pid "$FB_GUARD_PIDFILE"), server pid $(read_pid "$FB_SERVER_PIDFILE"), port $FB_PORT)"
    fi

    if fb_probe "$FB_PASSWORD"; then
        return 0
    fi
    # A server that was running already may still use the packaged password.
    other=$(fb_password_file_value)
    if [[ -n $other && $other != "$FB_PASSWORD" ]] &&
        fb_probe "$other" "ALTER USER $FB_USER PASSWORD '$FB_PASSWORD' USING PLUGIN Srp; COMMIT;"; then
        log "Firebird: changed the $FB_USER password from the one in $FB_ETC/SYSDBA.password to '$FB_PASSWORD'"
        fb_write_password_file
        fb_probe "$FB_PASSWORD" && return 0
    fi
    log "Firebird: cannot create a database as $FB_USER/$FB_PASSWORD over $FB_HOST/$FB_PORT:"
    printf '%s\n' "${FB_PROBE_ERROR:-}" >&2
    if ! fb_ours_running; then
        log "Firebird: the server on port $FB_PORT was not started by this script; stop it" \
            "(or make $FB_USER/$FB_PASSWORD valid on it) and run start again"
    fi
    return 1
}

# ------------------------------------------------------------------- main --

# Runs `start` again in a private mount namespace in which /etc/hosts is the
# file a Debian installation writes, with ::1 first for "localhost". The
# servers started there keep that view for their whole life.
start_under_v6_hosts() {
    local hosts=$WORK/hosts.localhost-v6-first
    mkdir -p "$WORK"
    chmod 0755 "$WORK"
    printf '%s\n' '::1	localhost ip6-localhost ip6-loopback' '127.0.0.1	localhost' \
        'ff02::1	ip6-allnodes' 'ff02::2	ip6-allrouters' >"$hosts"
    chmod 0644 "$hosts"
    if ! unshare -m true 2>/dev/null; then
        if is_ci; then
            log "CI=true: cannot make a private mount namespace (unshare -m) for the host file check"
            return 1
        fi
        log "no private mount namespace (unshare -m): starting under this machine's own /etc/hosts"
        return 2
    fi
    exec env VK_TEST_IN_V6_HOSTS=1 unshare -m -- bash -c \
        'mount --bind "$1" /etc/hosts && shift && exec bash "$@"' _ "$hosts" "$0" start "$@"
}

cmd_start() {
    local envfile=${1:-$WORK/test-servers.env} tmp failed=0 my_ok=0 fb_ok=0 t0 t1
    if [[ -n ${VK_TEST_IN_V6_HOSTS:-} ]]; then
        if [[ $(getent ahosts localhost | awk 'NR == 1 {print $1}') != ::1 ]]; then
            log "host file check: \"localhost\" does not resolve to ::1 first in the namespace"
            return 1
        fi
        log "starting under a host file in which localhost resolves to ::1 first"
    fi
    t0=$(date +%s%N)
    case $envfile in /*) ;; *) envfile=$PWD/$envfile ;; esac
    mkdir -p "$WORK" "$(dirname "$envfile")"
    chmod 0755 "$WORK"
    rm -f "$envfile"

    if my_start; then my_ok=1; else failed=1; log "MariaDB is NOT available to the tests"; fi
    if fb_start; then fb_ok=1; else failed=1; log "Firebird is NOT available to the tests"; fi

    tmp=$envfile.tmp.$$
    {
        printf '# Written by scripts/test-servers.sh start; source it.\n'
        if ((my_ok)); then
            printf 'export VK_TEST_MYSQL_HOST=%q\n' 127.0.0.1
            printf 'export VK_TEST_MYSQL_PORT=%q\n' "$MY_PORT"
            printf 'export VK_TEST_MYSQL_USER=%q\n' "$MY_USER"
            printf 'export VK_TEST_MYSQL_PASSWORD=%q\n' "$MY_PASSWORD"
        fi
        if ((fb_ok)); then
            printf 'export VK_TEST_FB_HOST=%q\n' "$FB_HOST"
            printf 'export VK_TEST_FB_PORT=%q\n' "$FB_PORT"
            printf 'export VK_TEST_FB_USER=%q\n' "$FB_USER"
            printf 'export VK_TEST_FB_PASSWORD=%q\n' "$FB_PASSWORD"
            printf 'export VK_TEST_FB_DIR=%q\n' "$FB_DB_DIR"
            printf 'export VK_TEST_FB_ISQL=%q\n' "$FB_ISQL"
        fi
    } >"$tmp"
    mv -f "$tmp" "$envfile"

    t1=$(date +%s%N)
    log "environment written to $envfile ($(((t1 - t0) / 1000000)) ms)"
    if ((failed)); then
        if is_ci; then
            log "CI=true: database servers are required, failing"
            return 1
        fi
        log "continuing without the missing server(s); their tests will not run"
    fi
    return 0
}

cmd_stop() {
    my_stop
    fb_stop
}

if [[ $(id -u) -ne 0 ]]; then
    log "must run as root"
    exit 1
fi

case "${1:-}" in
    start)
        shift
        if [[ -z ${VK_TEST_IN_V6_HOSTS:-} && ${VK_TEST_V6_HOSTS:-1} != 0 ]]; then
            rc=0
            start_under_v6_hosts "$@" || rc=$?
            [[ $rc -eq 2 ]] || exit "$rc"
        fi
        cmd_start "$@"
        ;;
    stop)
        cmd_stop
        ;;
    *)
        echo "usage: $0 start [ENVFILE] | stop" >&2
        exit 2
        ;;
esac
