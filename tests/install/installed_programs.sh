#!/usr/bin/env bash
# Installs the build as a user does (cmake --install BUILD --prefix DIR) and
# checks what the user then has: both programs in DIR/bin; kuvo's desktop
# entry, accepted by desktop-file-validate, naming a program of DIR/bin and
# an icon of the hicolor theme; kuvo's help and readme files in
# DIR/share/kuvo; and an installed tarnel that writes the MIDI file the built
# one writes. The prefix is moved to another folder first: the programs must
# find their files from where they lie, not from where the build meant them.
# Usage: installed_programs.sh BUILD_DIR BUILT_TARNEL
set -uo pipefail
build=$1
built_tarnel=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
shopt -s nullglob

check() { # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

# Named by its component, the install writes its list of files beside the
# build's install_manifest.txt, which stays the record of a user's own install.
if ! cmake --install "$build" --prefix "$work/installed" --component Unspecified >"$work/install.log" 2>&1; then
  echo "FAIL: cmake --install"; cat "$work/install.log"; exit 1
fi
mv "$work/installed" "$work/moved"
prefix=$work/moved

check "tarnel is in bin" test -x "$prefix/bin/tarnel"
check "kuvo is in bin" test -x "$prefix/bin/kuvo"

entry=$prefix/share/applications/kuvo.desktop
check "desktop-file-validate accepts share/applications/kuvo.desktop" desktop-file-validate "$entry"
key() { sed -n "s/^$1=//p" "$entry" 2>/dev/null | head -1; }
program=$(key Exec | cut -d' ' -f1)
check "the entry starts kuvo of bin" test "$program" = kuvo -a -x "$prefix/bin/$program"
icon=$(key Icon)
check "the entry names an icon" test -n "$icon"
# The theme's fallback size is 48; every picture is a PNG of its folder's size.
check "the icon is in share/icons/hicolor at 48x48" test -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png"
for picture in "$prefix"/share/icons/hicolor/*/apps/"$icon".png; do
  size=$(basename "$(dirname "$(dirname "$picture")")")
  check "the icon of $size is a PNG of that size" test "$(identify -format '%m %wx%h' "$picture" 2>/dev/null)" = "PNG $size"
done

# kuvo looks for them in ../share/kuvo from its own folder.
check "kuvo's help pages are in share/kuvo/help" test -f "$prefix/bin/../share/kuvo/help/index.html"
check "kuvo's readme files are in share/kuvo" test -f "$prefix/bin/../share/kuvo/readme.txt" -a -f "$prefix/bin/../share/kuvo/readmer.txt"

# A second of A4 (MIDI key 69) through both programs, each in a folder of its own.
mkdir -p "$work/built" "$work/run"
sox -n -r 22050 -b 16 -c 1 "$work/run/tone.wav" synth 1 sine 440 || { echo "FAIL: sox made no sample"; exit 1; }
cp "$work/run/tone.wav" "$work/built/"
(cd "$work/built" && "$built_tarnel" tone.wav >/dev/null)
(cd "$work/run" && "$prefix/bin/tarnel" tone.wav >"$work/run.log")
check "the installed tarnel ends with 0" test $? -eq 0
check "the installed tarnel writes tone.mid" test -s "$work/run/tone.mid"
check "its tone.mid is the built tarnel's, byte for byte" cmp "$work/run/tone.mid" "$work/built/tone.mid"
check "its tone.mid holds the key of the tone" bash -c "od -An -tx1 -v '$work/run/tone.mid' | tr -d '\n' | grep -Eq ' 9[0-9a-f] 45 (0[1-9a-f]|[1-7][0-9a-f])'"

echo "$failures failure(s)"
[ $failures -eq 0 ]
