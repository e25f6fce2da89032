#!/bin/bash
# The installed game: `cmake --install` of a build into an empty prefix, run
# from an empty working directory, shows the menu and plays a level, and
# opens no file but its installed tree, its preferences, its screenshot and
# the system's libraries (strace -e trace=openat): no font or picture of the
# system, nothing of the source tree. Prints the installed size and fails
# when it is above MAX_BYTES (0: no limit, e.g. for a sanitizer build).
#   tests/installed_game_check.sh BUILD_DIR MAX_BYTES
set -euo pipefail
build=$(realpath "$1")
max=${2:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" --strip >/dev/null
size=$(du -sb "$work/prefix" | cut -f1)
echo "installed size: $size bytes ($(du -sh "$work/prefix" | cut -f1))"
if [ "$max" -gt 0 ] && [ "$size" -gt "$max" ]; then
  echo "FAIL: the installed game takes $size bytes, more than $max"
  du -ab "$work/prefix" | sort -n | tail -8
  exit 1
fi

mkdir "$work/empty"
cat >"$work/taps.txt" <<'TAPS'
# the farm's picture in the menu, then the cow in the farm
30 tap Levels/Farm
200 tap Cow
TAPS
cd "$work/empty"
# LeakSanitizer cannot run under a tracer; a sanitizer build's leaks are
# checked by the rest of the suite.
ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=openat -o "$work/opens" \
  "$work/prefix/bin/picturebook" --headless --frames 320 --trace --prefs "$work/prefs" \
  --input "$work/taps.txt" --screenshot "$work/level.png@300" 2>"$work/trace"
grep -q 'scene-load MainMenu' "$work/trace" || { echo "FAIL: no menu"; cat "$work/trace"; exit 1; }
grep -q 'scene-load Farm' "$work/trace" || { echo "FAIL: the level did not start"; cat "$work/trace"; exit 1; }
grep -Eq '^trace [0-9]+ (sound|anim) Cow' "$work/trace" ||
  { echo "FAIL: the cow did not answer the tap"; cat "$work/trace"; exit 1; }
[ -s "$work/level.png" ] || { echo "FAIL: no screenshot"; exit 1; }

# Files opened, the failed attempts aside.
grep -v '= -1 ' "$work/opens" | grep -o 'openat([^"]*"[^"]*"' | sed 's/.*"\(.*\)"/\1/' | sort -u \
  >"$work/opened"
allowed="^($work/prefix/|$work/prefs|$work/level.png|$work/taps.txt|/etc/|/proc/|/sys/|/dev/|/lib/|/lib64/|/usr/lib/|/usr/lib64/)"
if grep -Ev "$allowed" "$work/opened"; then
  echo "FAIL: the files above lie outside the installed game"
  exit 1
fi
echo "opened $(grep -c "^$work/prefix/share" "$work/opened") content files, nothing outside the installed tree"
