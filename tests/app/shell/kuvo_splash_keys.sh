#!/usr/bin/env bash
# Under a window manager, the menu keys work at once after a click closed the
# splash: six starts in a row, each closing the splash by a click and leaving
# by Alt+F then X, must all end the program. How Qt hears of the focus that
# the manager hands back varies from start to start, hence the repeats.
# Usage: kuvo_splash_keys.sh KUVO (run under scripts/with-xvfb --openbox).
set -uo pipefail
kuvo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# waits up to $2 tenths of a second for a visible window named $1; prints its id
visible_window() {
  local id
  for _ in $(seq "$2"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

for start in 1 2 3 4 5 6; do
  XDG_CONFIG_HOME=$work/config-$start XDG_CACHE_HOME=$work/cache KUVO_DEVICES=virtual "$kuvo" 2>"$work/stderr" &
  pid=$!
  if splash=$(visible_window "KUVO Splash" 30) && visible_window KUVO 200 >/dev/null; then
    xdotool mousemove --window "$splash" 100 100 click 1
    for _ in $(seq 20); do xdotool search --onlyvisible --name '^KUVO Splash$' >/dev/null 2>&1 || break; sleep 0.1; done
    sleep 0.3
    xdotool key alt+f; sleep 0.3; xdotool key x
  fi
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: start $start: Alt+F then X after a click on the splash did not end the program"
    failures=$((failures + 1))
    kill "$pid"; wait "$pid"
  elif wait "$pid"; then
    echo "ok: start $start: Alt+F then X after a click on the splash ended the program"
  else
    echo "FAIL: start $start: the program failed"; grep -v XDG_RUNTIME_DIR "$work/stderr" | tail -20
    failures=$((failures + 1))
  fi
done

echo "$failures failure(s)"
[ $failures -eq 0 ]
