#!/bin/bash
# Peak resident memory of a headless run that plays a large script (finger
# moves in frame order, SIZE_MB megabytes) against the same run without it,
# for one or more player binaries: a script played from its file costs no
# memory for its length.
#   bench/script_memory.sh [-s SIZE_MB] [PLAYER...]
set -euo pipefail
size_mb=11.5
if [ "${1:-}" = -s ]; then size_mb=$2; shift 2; fi
[ $# -gt 0 ] || set -- "$(dirname "$0")/../build/picturebook"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/large.txt" "$size_mb" <<'PY'
import sys
path, limit = sys.argv[1], float(sys.argv[2]) * 1e6
with open(path, "w") as out:
    size = i = 0
    while size < limit:
        frame, finger = i // 3, i % 3
        if i % 7:
            line = "%d move %d %d.5 %d.25\n" % (frame, finger, 100 + i % 900, 100 + i % 600)
        else:
            line = "%d down %d 10 10\n" % (frame, finger)
        out.write(line)
        size += len(line)
        i += 1
PY
: >"$work/empty.txt"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
echo "script of $(du -h "$work/large.txt" | cut -f1), peak resident memory over 100 frames:"
for player in "$@"; do
  for script in empty large; do
    /usr/bin/time -f "%M" -o "$work/peak" "$player" --headless --scene Farm --frames 100 \
      --promo-endpoint http://127.0.0.1:9 --prefs "$work/prefs" --input "$work/$script.txt" \
      >/dev/null 2>&1
    echo "  $player, $script script: $(($(cat "$work/peak") / 1024)) MB"
  done
done
