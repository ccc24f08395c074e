#!/usr/bin/env bash
# Installs the build into a prefix, moves the prefix elsewhere and starts the
# installed kuvo there as a user would: F1 must open its help window, and
# Help > English Readme must hand the desktop's viewer the readme of that
# prefix, so the program found its files from its own folder. The viewer is
# a stand-in named xdg-open that writes down what it was asked to open.
# Usage: installed_kuvo.sh BUILD_DIR (run under scripts/with-xvfb --openbox).
set -uo pipefail
build=$1
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

. "$(dirname "$0")/../support/window_steps.sh"
windows_shown() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
open_menu() { # open_menu KEY: opens a menu of the main window by KEY, once its pop-up shows
  local before
  for _ in 1 2 3; do
    xdotool mousemove --window "$main" 400 300 click 1; sleep 0.3
    before=$(windows_shown)
    xdotool key "$1"
    for _ in $(seq 50); do [ "$(windows_shown)" -gt "$before" ] && return 0; sleep 0.1; done
    xdotool key Escape
  done
  return 1
}
wait_file() { # waits up to $2 seconds for a file $1 that is not empty
  for _ in $(seq $(($2 * 10))); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

# Named by its component, the install writes its list of files beside the
# build's install_manifest.txt, which stays the record of a user's own install.
if ! cmake --install "$build" --prefix "$work/installed" --component Unspecified >"$work/install.log" 2>&1; then
  echo "FAIL: cmake --install"; cat "$work/install.log"; exit 1
fi
mv "$work/installed" "$work/moved"
prefix=$work/moved

mkdir -p "$work/viewer"
cat >"$work/viewer/xdg-open" <<VIEWER
#!/bin/sh
printf '%s\n' "\$@" >>"$work/opened"
VIEWER
chmod +x "$work/viewer/xdg-open"

PATH=$work/viewer:$PATH XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache KUVO_DEVICES=virtual \
  "$prefix/bin/kuvo" 2>"$work/stderr" &
pid=$!
if splash=$(wait_window "KUVO Splash" 20); then
  xdotool mousemove --window "$splash" 100 100 click 1
  gone_window "KUVO Splash" 5
fi
if main=$(wait_window KUVO 20); then
  echo "ok: the installed kuvo shows its main window"
  xdotool mousemove --window "$main" 400 300 click 1; sleep 0.3
  xdotool key F1
  help=$(wait_window "Kuvo Help" 10)
  check "F1 opens the help window" test -n "$help"
  if [ -n "$help" ]; then
    xdotool key Escape
    gone_window "Kuvo Help" 5 || xdotool windowunmap "$help"
  fi
  # Help: Help Topics, Features, About, then the English and the Russian readme.
  open_menu alt+h && xdotool key Up Up Return
  wait_file "$work/opened" 10
  check "Help > English Readme opens the prefix's readme.txt" \
    test "$(head -1 "$work/opened" 2>/dev/null)" = "file://$prefix/share/kuvo/readme.txt"
  open_menu alt+f && xdotool key x
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: File > Exit ended the program"; failures=$((failures + 1))
  else
    wait "$pid"; check "the program ended with 0" test $? -eq 0
    pid=""
  fi
else
  echo "FAIL: the installed kuvo shows its main window"; failures=$((failures + 1))
  grep -v XDG_RUNTIME_DIR "$work/stderr" | tail -20
fi

echo "$failures failure(s)"
[ $failures -eq 0 ]
