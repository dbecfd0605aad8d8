#!/usr/bin/env bash
# The workflow on a real SLURM cluster of one node: munge, MariaDB, slurmdbd, slurmctld and
# slurmd, started here as plain processes with all their state in one temporary folder, run the
# slices as SLURM jobs through the profile in workflow/profiles/slurm (Snakemake's --slurm
# executor, which checks the account with sacctmgr and follows the jobs with sacct). A plain
# output of 4 slices joined must be byte for byte the single run, and a compressed one must be
# one BGZF file of it. Every daemon is stopped and the folder removed on the way out, also when
# a step fails.
# slurm_cluster_test.sh QUILEM_CLI WORKFLOW_FOLDER
#
# Exits 77 (skipped) where the packages are missing or the user is not root: slurmd starts each
# job's processes as the job's user, which takes root.
set -euo pipefail
cli=$(realpath "$1")
workflow=$(realpath "$2")

skip() {
    echo "SKIPPED: $*"
    exit 77
}
for program in munged munge mariadb-install-db mariadbd mariadb slurmdbd slurmctld slurmd sacctmgr sbatch srun \
    sacct scontrol sinfo squeue scancel snakemake python3 bgzip; do
    command -v "$program" >/dev/null ||
        skip "$program is missing; scripts/setup installs munge, mariadb-server, slurmdbd, slurmctld, slurmd, slurm-client"
done
[ "$(id -u)" -eq 0 ] || skip "slurmd has to run as root to start the jobs (run this test as root or through sudo)"

# Snakemake's executor asks sacctmgr for the accounts of $USER, which a CI job may leave unset.
USER=$(id -un)
export USER

# Everything but the cleanup ends within this many seconds, well before CTest's timeout, so that
# the cleanup always has its turn.
deadline=$((SECONDS + 180))

folder=$(mktemp -d "${TMPDIR:-/tmp}/quilem-slurm.XXXXXX")
# munged wants every folder above its socket searchable by all; the key and the data stay in
# folders of their own, open to their owner only.
chmod 711 "$folder"
mkdir -m 755 "$folder/etc" "$folder/munge"
mkdir -m 700 "$folder/key" "$folder/db" "$folder/state" "$folder/spool" "$folder/log" "$folder/work"
# Snakemake's source cache would otherwise go to the user's home.
export XDG_CACHE_HOME=$folder/cache
conf=$folder/etc/slurm.conf
pids=()
names=()
run=

# start NAME COMMAND...: the daemon in the foreground, as a child of this script, so that its
# process id is known without a pid file and it cannot be left behind as a stray.
start() {
    local name=$1
    shift
    "$@" >>"$folder/log/$name.out" 2>&1 &
    pids+=($!)
    names+=("$name")
}

# await WHAT SECONDS COMMAND...: COMMAND, once a second, until it succeeds; a daemon that has
# died ends the wait at once.
await() {
    local what=$1 seconds=$2
    shift 2
    local i k
    for ((i = 0; i < seconds && SECONDS < deadline; i++)); do
        if "$@" >"$folder/log/await.out" 2>&1; then
            return 0
        fi
        for k in "${!pids[@]}"; do
            if ! kill -0 "${pids[k]}" 2>/dev/null; then
                echo "${names[k]} has exited"
                return 1
            fi
        done
        sleep 1
    done
    echo "$what did not come up within $seconds s; the last try said:"
    cat "$folder/log/await.out"
    return 1
}

show_logs() {
    local file
    for file in "$folder"/log/* "$folder"/work/.snakemake/slurm_logs/*/*.log; do
        [ -f "$file" ] || continue
        echo "---- ${file#"$folder"/}"
        tail -n 30 "$file"
    done
}

# stop PID NAME: SIGTERM, and SIGKILL if PID still runs 15 s later.
stop() {
    local i
    kill -TERM "$1" 2>/dev/null || return 0
    for ((i = 0; i < 150; i++)); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$1" 2>/dev/null; then
        echo "$2 did not stop on SIGTERM within 15 s; killing it"
        kill -KILL "$1" 2>/dev/null
    fi
    wait "$1" 2>/dev/null
}

# The jobs first, while the controller still runs, so that a workflow still running sees them
# end and stops; then the workflow, then the daemons, the last started first; then any process still carrying this cluster's configuration
# in its environment (a job's step daemon that lost its slurmd); then the folder.
cleanup() {
    local status=$? i k pid environ
    trap - EXIT INT TERM
    set +e
    if [ "$status" -ne 0 ]; then
        echo "failed with status $status; the daemons' and the jobs' logs:"
        show_logs
    fi
    if [ -f "$conf" ] && scontrol ping >/dev/null 2>&1; then
        scancel --quiet --user="$USER" 2>/dev/null
        for ((i = 0; i < 20; i++)); do
            [ -z "$(squeue --noheader --user="$USER" 2>/dev/null)" ] && break
            sleep 1
        done
    fi
    [ -z "$run" ] || stop "$run" snakemake
    for ((k = ${#pids[@]} - 1; k >= 0; k--)); do
        stop "${pids[k]}" "${names[k]}"
    done
    unset SLURM_CONF
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" != $$ ] || continue
        if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "SLURM_CONF=$conf"; then
            echo "left behind, killed: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
            kill -KILL "$pid" 2>/dev/null
        fi
    done
    rm -rf "$folder"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Four free ports on 127.0.0.1, chosen now, so that nothing fixed clashes with what else runs.
read -r db_port dbd_port ctld_port slurmd_port < <(python3 -c '
import socket
sockets = [socket.socket() for _ in range(4)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in sockets))
')
echo "ports: mariadb $db_port, slurmdbd $dbd_port, slurmctld $ctld_port, slurmd $slurmd_port"

echo "== munge, with a fresh key"
head -c 1024 /dev/urandom >"$folder/key/munge.key"
chmod 600 "$folder/key/munge.key"
socket=$folder/munge/munge.socket
start munged munged --foreground --socket="$socket" --key-file="$folder/key/munge.key" \
    --pid-file="$folder/munge/munged.pid" --log-file="$folder/log/munged.log" --seed-file="$folder/munge/munged.seed"
munge_answers() { munge --socket="$socket" --no-input | unmunge --socket="$socket"; }
await munged 20 munge_answers

echo "== MariaDB"
timeout 60 mariadb-install-db --no-defaults --user=root --datadir="$folder/db" --skip-test-db \
    --auth-root-authentication-method=socket >"$folder/log/mariadb-install-db.out" 2>&1
db_socket=$folder/db/mysqld.sock
# No native asynchronous I/O: a container's seccomp filter may refuse io_uring, and the accounting
# of a few jobs does not need it.
start mariadbd mariadbd --no-defaults --user=root --datadir="$folder/db" --socket="$db_socket" \
    --bind-address=127.0.0.1 --port="$db_port" --skip-name-resolve --pid-file="$folder/db/mariadbd.pid" \
    --log-error="$folder/log/mariadbd.log" --innodb-buffer-pool-size=32M --innodb-use-native-aio=0
await mariadbd 60 mariadb --no-defaults --socket="$db_socket" --user=root -e 'SELECT 1'
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
mariadb --no-defaults --socket="$db_socket" --user=root -e "
    CREATE USER 'slurm'@'127.0.0.1' IDENTIFIED BY '$password';
    GRANT ALL ON slurm_acct_db.* TO 'slurm'@'127.0.0.1';"

echo "== slurmdbd"
cat >"$folder/etc/slurmdbd.conf" <<EOF
AuthType=auth/munge
AuthInfo=socket=$socket
DbdHost=localhost
DbdAddr=127.0.0.1
DbdPort=$dbd_port
SlurmUser=root
StorageType=accounting_storage/mysql
StorageHost=127.0.0.1
StoragePort=$db_port
StorageUser=slurm
StoragePass=$password
StorageLoc=slurm_acct_db
PidFile=$folder/state/slurmdbd.pid
LogFile=$folder/log/slurmdbd.log
EOF
chmod 600 "$folder/etc/slurmdbd.conf"

node=$(hostname -s)
cat >"$conf" <<EOF
ClusterName=quilem
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$folder/state
SlurmdSpoolDir=$folder/spool
SlurmctldPidFile=$folder/state/slurmctld.pid
SlurmdPidFile=$folder/state/slurmd.pid
SlurmctldLogFile=$folder/log/slurmctld.log
SlurmdLogFile=$folder/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/slurmdbd
AccountingStorageHost=localhost
AccountingStoragePort=$dbd_port
# The munge socket of the connections to slurmdbd: AuthInfo does not reach them.
AccountingStoragePass=$socket
AccountingStorageEnforce=associations
JobCompType=jobcomp/none
MpiDefault=none
MailProg=/bin/true
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
# 4 CPUs whatever the machine has, so that the 4 slices run side by side on a small CI machine too.
SlurmdParameters=config_overrides
NodeName=quilem NodeHostname=$node NodeAddr=127.0.0.1 CPUs=4 RealMemory=1000 State=UNKNOWN
PartitionName=quilem Nodes=quilem Default=YES MaxTime=INFINITE State=UP
EOF
# slurmctld and slurmd read cgroup.conf beside slurm.conf. The jobs are followed without cgroups
# (proctrack/linuxproc, task/none), which a container may not grant, so it only says to leave
# systemd out.
cat >"$folder/etc/cgroup.conf" <<EOF
CgroupPlugin=autodetect
IgnoreSystemd=yes
EOF
export SLURM_CONF=$conf
# slurmdbd reads slurmdbd.conf from the folder of $SLURM_CONF.
start slurmdbd slurmdbd -D
await slurmdbd 30 sacctmgr --noheader list cluster

echo "== the cluster, its account and user"
sacctmgr -i add cluster quilem
sacctmgr -i add account quilem Description=QUILEM Organization=QUILEM
sacctmgr -i add user "$USER" Account=quilem DefaultAccount=quilem

echo "== slurmctld and slurmd"
start slurmctld slurmctld -D -i
await slurmctld 30 scontrol ping
start slurmd slurmd -D -N quilem
node_idle() { [ "$(sinfo --noheader --nodes=quilem --format=%t)" = idle ]; }
await "the node" 30 node_idle
sinfo

# The profile as a site would set it: its account and partition are this cluster's.
mkdir "$folder/etc/profile"
sed -e 's/YOUR_ACCOUNT/quilem/' -e 's/YOUR_PARTITION/quilem/' "$workflow/profiles/slurm/config.yaml" \
    >"$folder/etc/profile/config.yaml"

cd "$folder/work"
# workflow OUTPUT: the workflow through the profile, 4 slices and their join as SLURM jobs.
workflow() {
    local started=$SECONDS left=$((deadline - SECONDS))
    if [ "$left" -le 0 ]; then
        echo "no time left for the workflow"
        return 1
    fi
    # In the background, so that a signal to this script is handled at once, not after the run.
    # timeout leads a process group of its own (snakemake and its sacct calls) and passes a
    # signal on to all of it, and kills it all 10 s later: Snakemake 7 on SIGTERM waits for its
    # jobs, and takes a job that scancel ended ("CANCELLED by 0") for one still running.
    timeout --kill-after=10 "$left" snakemake --snakefile "$workflow/Snakefile" --directory "$folder/work" \
        --profile "$folder/etc/profile" --quiet \
        --config cli="$cli" output="$1" seed=42 length=150 count=2000 slices=4 options=--fasta &
    run=$!
    wait "$run"
    run=
    echo "$1: $((SECONDS - started)) s through SLURM"
}
"$cli" -q -s 42 -l 150 -n 2000 --fasta -o single.fa

echo "== the workflow, plain output"
workflow joined.fa
cmp joined.fa single.fa
# The compressed slices end their last blocks where the slices end, so the joined file is the
# single run once decompressed, not block for block.
echo "== the workflow, compressed output"
workflow joined.fa.gz
bgzip -t joined.fa.gz
cmp <(bgzip -dc joined.fa.gz) single.fa
# Every slice and each join ran as a job of its own, recorded by the accounting daemon. slurmctld
# hands a job's end to slurmdbd after the job has ended, so the last join may reach the records a
# moment after Snakemake has seen it done.
every_job_recorded() {
    jobs=$(sacct --noheader --allocations --parsable2 --format=JobName,State --starttime=now-1hours)
    [ "$(grep -c '^snakejob_slice_.*|COMPLETED$' <<<"$jobs")" -eq 8 ] &&
        [ "$(grep -c '^snakejob_join_.*|COMPLETED$' <<<"$jobs")" -eq 2 ]
}
jobs=
status=0
await "the accounting of every job" 30 every_job_recorded || status=$?
echo "$jobs"
[ "$status" = 0 ]
echo "both outputs equal the single run"
