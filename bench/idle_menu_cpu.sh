#!/bin/bash
# CPU use of the idle main menu in a window: runs the player under a virtual
# X server for some seconds and reads the CPU time it used.
#   bench/idle_menu_cpu.sh [player] [seconds]
set -euo pipefail
player="$(realpath "${1:-$(dirname "$0")/../build/picturebook}")"
seconds="${2:-10}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  player="$1"; seconds="$2"
  "$player" --size 1280x720 &
  pid=$!
  sleep 1   # let it start and draw its first frame
  ticks=$(getconf CLK_TCK)
  read -r -a a < /proc/$pid/stat
  before=$(( a[13] + a[14] ))
  sleep "$seconds"
  read -r -a a < /proc/$pid/stat
  after=$(( a[13] + a[14] ))
  rss=$(awk "/VmHWM/ {print \$2}" /proc/$pid/status)
  kill -TERM $pid
  wait $pid || true
  awk -v t=$(( after - before )) -v hz="$ticks" -v s="$seconds" -v rss="$rss" \
    "BEGIN { printf \"idle main menu: %.2f %% of one core over %d s (peak memory %.1f MB)\n\", 100*t/hz/s, s, rss/1024 }"
' _ "$player" "$seconds"
