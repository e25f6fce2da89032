#!/bin/bash
# Start to first drawn frame and peak memory of whole player processes,
# headless, for one or more player binaries side by side (runs alternate, so
# a busy machine weighs on each alike). Median wall time of N runs, largest
# peak resident memory.
#   bench/start_memory.sh [-n N] [--scene NAME] PLAYER...
set -euo pipefail
runs=10
scene=MainMenu
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs=$2; shift 2 ;;
    --scene) scene=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || set -- "$(dirname "$0")/../build/picturebook"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((i = 0; i < runs; ++i)); do
  k=0
  for player in "$@"; do
    /usr/bin/time -f "%e %M" -o "$work/t" "$player" --headless --scene "$scene" --frames 1 \
      --prefs "$work/prefs" --screenshot "$work/shot.png@0" >/dev/null 2>&1
    cat "$work/t" >>"$work/times.$k"
    k=$((k + 1))
  done
done
k=0
for player in "$@"; do
  sort -n "$work/times.$k" | awk -v p="$player" -v s="$scene" '
    { t[NR] = $1; if ($2 > m) m = $2 }
    END { printf "%s, %s: start to first drawn frame %.0f ms (median of %d), peak memory %.1f MB\n",
          p, s, 1000 * t[int((NR + 1) / 2)], NR, m / 1024 }'
  k=$((k + 1))
done
