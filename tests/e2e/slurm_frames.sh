#!/usr/bin/env bash
# scripts/slurm-frames.sh: its split of the frames among array tasks (from the
# environment Slurm gives a task), then a real job array on a one-node Slurm
# cluster started here (munged, slurmctld and slurmd on localhost, in a
# scratch folder, on free ports), its pieces compared with one whole run.
# The cluster part needs root and Debian's slurm-wlm and munge; without them
# it is skipped (exit 77) after the split cases.
#   tests/e2e/slurm_frames.sh path/to/vortaxa-render
set -u
[ $# -eq 1 ] || { echo "usage: slurm_frames.sh path/to/vortaxa-render" >&2; exit 2; }
render=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
script=$here/../../scripts/slurm-frames.sh
# shellcheck source=../../scripts/check_helpers.sh
source "$here/../../scripts/check_helpers.sh"
zoom=(--size 32x24 --quiet --zoom-to "-0.750000,0.050000,-0.740000,0.060000,300,0,0,1,0,100")

# split FRAMES MIN MAX COUNT ID: the frame range that task says it renders.
split() {
  SLURM_ARRAY_TASK_MIN=$2 SLURM_ARRAY_TASK_MAX=$3 SLURM_ARRAY_TASK_COUNT=$4 SLURM_ARRAY_TASK_ID=$5 \
    VORTAXA_RENDER=true "$script" "$1" out.png 2>&1 | sed -n 's/^task [0-9]*: //p'
}
while read -r frames min max count id expected; do
  got=$(split "$frames" "$min" "$max" "$count" "$id")
  [ "$got" = "${expected//_/ }" ] || fail "$frames frames, task $id of $min-$max: '$got', expected '$expected'"
done <<'CASES'
7 1 3 3 1 frames_1-2_of_7
7 1 3 3 3 frames_5-7_of_7
6 0 2 3 1 frames_3-4_of_6
3 1 5 5 1 no_frames_left_for_it_(3_frames,_5_tasks)
3 1 5 5 2 frames_1-1_of_3
3 1 5 5 5 frames_3-3_of_3
CASES
# A stepped array (1,3,5: count 3, range 5) and a run outside any array are refused.
SLURM_ARRAY_TASK_MIN=1 SLURM_ARRAY_TASK_MAX=5 SLURM_ARRAY_TASK_COUNT=3 SLURM_ARRAY_TASK_ID=3 \
  "$script" 7 out.png >/dev/null 2>&1
[ $? -eq 2 ] || fail "a stepped array was not refused"
env -u SLURM_ARRAY_TASK_ID "$script" 7 out.png >/dev/null 2>"$work/err"
[ $? -eq 2 ] && grep -q "job array" "$work/err" || fail "a run outside an array was not refused"

missing=""
for program in munged munge slurmctld slurmd sbatch sinfo; do
  command -v "$program" >/dev/null || missing="$missing $program"
done
if [ "$failures" -eq 0 ] && { [ "$(id -u)" -ne 0 ] || [ -n "$missing" ]; }; then
  echo "split cases passed; cluster case skipped (needs root and slurm-wlm, munge;${missing:- all there})"
  exit 77
fi
# slurmd will not start without the cgroup file system; say so rather than time out.
if ! grep -qs " /sys/fs/cgroup" /proc/mounts; then
  fail "slurmd needs the cgroup file system mounted at /sys/fs/cgroup"
  finish "Slurm case(s)" ""
fi
[ "$failures" -eq 0 ] || finish "Slurm case(s)" ""

# The cluster, in $work: its own munge key and socket, its own configuration.
cluster=$work/cluster
mkdir -p "$cluster/munge" "$cluster/run" "$cluster/state" "$cluster/spool" "$work/pieces" "$work/whole"
chmod 700 "$cluster/munge"
chmod 755 "$work" "$cluster" "$cluster/run"  # munged wants its socket reachable by all
head -c 1024 /dev/urandom >"$cluster/munge/munge.key"
chmod 400 "$cluster/munge/munge.key"
daemons=()
stop_daemons() {
  local pid
  for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${daemons[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap stop_daemons EXIT
read -r ctld_port slurmd_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*(x.getsockname()[1] for x in s))')
export SLURM_CONF=$cluster/slurm.conf
cat >"$SLURM_CONF" <<CONF
ClusterName=vortaxatest
SlurmctldHost=localhost(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$cluster/run/munge.socket
CredType=cred/munge
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
# One processor: never more than the machine has, or the node would be refused.
NodeName=vortaxanode NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=1 State=UNKNOWN
PartitionName=frames Nodes=vortaxanode Default=YES MaxTime=INFINITE State=UP
CONF
munged -F -f --socket="$cluster/run/munge.socket" --key-file="$cluster/munge/munge.key" \
  --pid-file="$cluster/munge/munged.pid" --log-file="$cluster/munge/munged.log" \
  --seed-file="$cluster/munge/munged.seed" >"$cluster/munged.out" 2>&1 &
daemons+=($!)
for _ in $(seq 50); do [ -S "$cluster/run/munge.socket" ] && break; sleep 0.1; done
slurmctld -D -f "$SLURM_CONF" >"$cluster/slurmctld.out" 2>&1 &
daemons+=($!)
slurmd -D -f "$SLURM_CONF" -N vortaxanode >"$cluster/slurmd.out" 2>&1 &
daemons+=($!)
state=""
for _ in $(seq 60); do
  state=$(sinfo -h -o %t 2>/dev/null)
  [ "$state" = idle ] && break
  sleep 0.5
done
if [ "$state" != idle ]; then
  tail -n 5 "$cluster"/*.log >&2
  fail "the one-node cluster did not come up (node state '$state')"
  finish "Slurm case(s)" ""
fi

# Seven frames among three tasks (2, 2 and 3 frames), against one whole run.
(cd "$work/whole" && "$render" "${zoom[@]}" --frames 7 z.png) || fail "the whole run failed"
VORTAXA_RENDER=$render timeout 120 sbatch --wait --quiet --array=1-3 --chdir="$work/pieces" \
  "$script" 7 z.png "${zoom[@]}" || fail "the job array failed: $(cat "$work/pieces"/*.log 2>/dev/null)"
for frame in "$work/whole"/z-*.png; do
  cmp -s "$frame" "$work/pieces/$(basename "$frame")" || fail "piece $(basename "$frame") differs from the whole run"
done
pieces=$(find "$work/pieces" -name 'z-*.png' | wc -l)
[ "$pieces" -eq 7 ] || fail "the array wrote $pieces frames, not 7"
finish "Slurm case(s)" "Slurm cases passed: 7 frames from 3 array tasks on a one-node cluster equal one run"
