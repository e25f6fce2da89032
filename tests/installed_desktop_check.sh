#!/bin/bash
# What `cmake --install` gives a desktop: a desktop entry that starts the
# installed game and names its icon, the icon in each of the icon theme's
# sizes (each PNG as large as its folder says), AppStream metainfo that
# appstreamcli accepts without a warning and that launches that entry, and
# the licence with the notices of what the game ships and links.
#   tests/installed_desktop_check.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }
id=org.picturebook.game

entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no desktop entry at $entry"
field() { sed -n "s/^$1=//p" "$entry" | head -1; }
[ "$(field Type)" = Application ] || fail "the entry is not an application"
exec=$(field Exec)
[ "$exec" = "$prefix/bin/picturebook" ] || fail "Exec=$exec, not the installed game"
[ -x "$exec" ] || fail "Exec=$exec cannot be run"
echo "$(field Categories)" | grep -q '^Game;' || fail "not in the Game category: $(field Categories)"
icon=$(field Icon)
[ "$icon" = "$id" ] || fail "Icon=$icon"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi

for size in 16 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  got=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done

meta="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$meta" ] || fail "no metainfo at $meta"
appstreamcli validate --no-net --strict "$meta" || fail "appstreamcli does not accept $meta"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" ||
  fail "the metainfo does not launch $id.desktop"

doc="$prefix/share/doc/picturebook"
grep -q "Apache License" "$doc/LICENSE" || fail "no Apache licence in $doc/LICENSE"
for work_named in "Comic Neue" "Noto Sans CJK" "Noto Color Emoji" "SDL2" "SDL2_image" "SDL2_mixer" \
  "SDL2_ttf" "Bullet" "SQLite" "libcurl" "nlohmann-json" "GLM" "libpng" "SIL Open Font License"; do
  grep -q "$work_named" "$doc/THIRD_PARTY_NOTICES.txt" || fail "the notices do not name $work_named"
done
echo "desktop entry, $(ls "$prefix/share/icons/hicolor" | wc -l) icon sizes, metainfo and notices installed"
