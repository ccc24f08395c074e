#!/usr/bin/env bash
# Under a window manager, with the Equalizer shown on top, each kind of modal
# window opens in front of it in the manager's stacking order and has the
# keyboard, also after a click on the Equalizer: Esc closes it. Once it has
# closed the Equalizer is on top again, where it was, and the keyboard is
# not taken from the window that has it.
# Usage: kuvo_modal_windows.sh KUVO (run under scripts/with-xvfb --openbox).
set -uo pipefail
kuvo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

. "$(dirname "$0")/../../support/window_steps.sh"

# The managed windows from the bottom up, as decimal ids.
stacking() {
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,/ /g' | xargs -n1 printf '%d\n' 2>/dev/null
}
above() { # above UPPER LOWER: UPPER comes after LOWER in the stacking order
  stacking | awk -v upper="$1" -v lower="$2" '$1 == lower { seen = 1 } $1 == upper { found = seen } END { exit !found }'
}
on_top() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
place() { xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p'; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# The Equalizer on top of the main window, where it was first (once known).
equalizer_on_top() { above "$eq" "$main" && on_top "$eq" && [ "$(place "$eq")" = "$where" ]; }
# The question gone, Save As in front of the Equalizer with the keyboard.
back_in_save_as() {
  active_is "$dialog" && above "$dialog" "$eq" && ! xdotool search --onlyvisible --name '^Save As$' | grep -qx "$box"
}

# A modal window left open leaves the program waiting for it: the steps end.
give_up() {
  fail "$1"
  kill "$pid"; wait "$pid"
  echo "$failures failure(s)"
  exit 1
}
to_main() { timeout 5 xdotool windowactivate --sync "$main"; sleep 0.2; }

# A MIDI file of one note, for Save as.
python3 - "$work/song.mid" <<'PY'
import struct, sys
track = bytes([0, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0, 0xFF, 0x2F, 0])
with open(sys.argv[1], "wb") as out:
    out.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track)
PY

XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache KUVO_DEVICES=virtual "$kuvo" "$work/song.mid" 2>"$work/stderr" &
pid=$!
main=$(wait_window KUVO 20) || give_up "the main window KUVO shows"
splash=$(wait_window "KUVO Splash" 1) && xdotool mousemove --window "$splash" 100 100 click 1
gone_window "KUVO Splash" 3
to_main
xdotool key alt+o; sleep 0.3; xdotool key Down Return
eq=$(wait_window Equalizer 5) || give_up "Options > Show Equalizer shows it"
sleep 0.5
where=$(place "$eq")
check "the Equalizer stays on top of the main window" equalizer_on_top

# modal NAME KEY...: the keys in the main window open the modal window NAME
modal() {
  local name=$1 window; shift
  to_main
  xdotool key "$@"
  window=$(wait_window "$name" 5 "$eq") || give_up "$name opens"
  sleep 0.4
  check "$name stands in front of the Equalizer" above "$window" "$eq"
  check "$name has the keyboard" active_is "$window"
  # The Equalizer's lower left corner lies outside every one of them.
  xdotool mousemove --window "$eq" 8 440 click 1; sleep 0.4
  xdotool key Escape
  gone_window "$name" 3 || give_up "after a click on the Equalizer, Esc reaches $name and closes it"
  pass "after a click on the Equalizer, Esc reaches $name and closes it"
  sleep 0.3
  check "after $name the Equalizer is on top again, where it was" equalizer_on_top
  check "after $name the main window has the keyboard" active_is "$main"
}
modal "Recognition Settings" alt+o r
modal Options alt+o Down Down Return
modal Open alt+f o
modal About alt+h a
modal "Wave Recorder" alt+f r

# Save as over a file that exists asks first: the message box stands in
# front of the Equalizer too, and Esc (No) returns to the dialog.
to_main
xdotool key alt+f s
if dialog=$(wait_window "Save As" 5 "$eq"); then
  sleep 0.4
  check "Save As stands in front of the Equalizer" above "$dialog" "$eq"
  check "Save As has the keyboard" active_is "$dialog"
  xdotool key ctrl+a; xdotool type --delay 10 "$work/song.mid"; xdotool key Return
  if box=$(wait_window "Save As" 5 "$dialog"); then
    sleep 0.4
    check "the question whether to replace the file stands in front of the Equalizer" above "$box" "$eq"
    xdotool mousemove --window "$eq" 8 440 click 1; sleep 0.4
    check "after a click on the Equalizer the question has the keyboard" active_is "$box"
    xdotool key Escape; sleep 0.4
    check "Esc answers the question and leaves Save As in front of the Equalizer" back_in_save_as
  else
    fail "a name that exists asks whether to replace it"
  fi
  xdotool key Escape
  gone_window "Save As" 3 || give_up "Esc closes Save As"
  pass "Esc closes Save As"
  sleep 0.3
  check "after Save As the Equalizer is on top again, where it was" equalizer_on_top
else
  fail "File > Save as opens Save As"
fi

to_main
xdotool key alt+f; sleep 0.3; xdotool key x
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  fail "File > Exit ends the program"; kill "$pid"; wait "$pid"
else
  wait "$pid"; check "the program ends normally" [ $? -eq 0 ]
fi
[ $failures -eq 0 ] || { echo "--- kuvo's standard error:"; grep -v XDG_RUNTIME_DIR "$work/stderr" | tail -20; }
echo "$failures failure(s)"
[ $failures -eq 0 ]
