#!/usr/bin/env bash
#SBATCH --job-name=vortaxa-frames
#SBATCH --output=vortaxa-frames-%A_%a.log
# The frames of a zoom sequence shared among the tasks of a Slurm job array:
# of n tasks, the k-th renders the k-th of n nearly equal frame ranges with
# vortaxa-render's --frame-range, so the pieces together are the sequence one
# run would write, byte for byte.
#   sbatch --array=1-4 scripts/slurm-frames.sh FRAMES OUTPUT [VORTAXA-RENDER OPTIONS...]
# The array must be a plain range (no steps or lists); more tasks than frames
# leave the extra ones idle. VORTAXA_RENDER names the renderer (default:
# vortaxa-render on the PATH); sbatch hands the environment over.
set -eu
usage="usage: sbatch --array=1-N slurm-frames.sh FRAMES OUTPUT [VORTAXA-RENDER OPTIONS...]"
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
frames=$1
output=$2
shift 2
[[ $frames =~ ^[0-9]+$ ]] || { echo "slurm-frames.sh: FRAMES must be a number, not '$frames'" >&2; exit 2; }
for name in SLURM_ARRAY_TASK_ID SLURM_ARRAY_TASK_MIN SLURM_ARRAY_TASK_MAX SLURM_ARRAY_TASK_COUNT; do
  [ -n "${!name:-}" ] || { echo "slurm-frames.sh: no $name: run it as a job array ($usage)" >&2; exit 2; }
done
tasks=$SLURM_ARRAY_TASK_COUNT
if [ $((SLURM_ARRAY_TASK_MAX - SLURM_ARRAY_TASK_MIN + 1)) -ne "$tasks" ]; then
  echo "slurm-frames.sh: the array must be a plain range such as --array=1-$tasks" >&2
  exit 2
fi
index=$((SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN))
first=$((index * frames / tasks + 1))
last=$(((index + 1) * frames / tasks))
if [ "$first" -gt "$last" ]; then
  echo "task $SLURM_ARRAY_TASK_ID: no frames left for it ($frames frames, $tasks tasks)"
  exit 0
fi
echo "task $SLURM_ARRAY_TASK_ID: frames $first-$last of $frames"
exec "${VORTAXA_RENDER:-vortaxa-render}" "$@" --frames "$frames" --frame-range "$first-$last" "$output"
