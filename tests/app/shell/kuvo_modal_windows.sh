#!/usr/bin/env bash
# Under a window manager, with the Equalizer shown on top, each kind of modal
# window opens in front of it, is seen there and has the keyboard, also
# after clicks on the Equalizer and on the main window it blocks: its own
# keys work, and Esc closes it. Once it has closed the Equalizer is on top
# again, where it was, and the main window's keys work at once. Another
# program's window comes in front of the main window but stays behind the
# Equalizer, before the first modal window and after the last. A box that a
# file failed to open at start stands in front of the splash.
# Whether a window is seen is read from the screen: a manager's stacking
# list need not follow its layers.
# Usage: kuvo_modal_windows.sh KUVO (run under scripts/with-xvfb --wm MANAGER).
set -uo pipefail
kuvo=$1
work=$(mktemp -d)
other=""
trap '[ -n "$other" ] && kill "$other" 2>/dev/null; rm -rf "$work"' EXIT
failures=0

. "$(dirname "$0")/../../support/window_steps.sh"

on_top() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
within() { # within SECONDS COMMAND...: the command succeeds within the time
  local end=$((${EPOCHREALTIME/./} + $1 * 1000000)); shift
  until "$@"; do
    [ "${EPOCHREALTIME/./}" -lt $end ] || return 1
    sleep 0.2
  done
}
click_at() { xdotool mousemove "$1" "$2" click 1; } # click_at X Y (on the screen)
to_main() { timeout 5 xdotool windowactivate --sync "$main"; sleep 0.2; }
# The pointer rests on the main window, off the Equalizer and the modal
# windows, so that no hover highlight changes what the screen shows of them.
pointer_aside() {
  local x y w h
  read -r x y w h < <(inside "$main")
  xdotool mousemove $((x + 12)) $((y + h - 30))
}

# points WINDOW AVOID...: up to six points inside WINDOW (on the screen),
# none within the frame of a window AVOID
points() {
  local x y w h m=12 px py avoid inner
  read -r x y w h < <(inside "$1") || return
  shift
  for inner in "$m $((h - m))" "$((w - m)) $((h - m))" "$m $((h / 2))" "$((w - m)) $((h / 2))" "$m 30" "$((w - m)) 30"; do
    read -r px py <<<"$inner"
    for avoid in "$@"; do
      holds "$(grown "$(frame "$avoid")")" $((x + px)) $((y + py)) && continue 2
    done
    echo "$((x + px)) $((y + py))"
  done
}
grown() { set -- $1; echo "$(($1 - 4)) $(($2 - 4)) $(($3 + 8)) $(($4 + 8))"; }
shrunk() { set -- $1; echo "$(($1 + 4)) $(($2 + 4)) $(($3 - 8)) $(($4 - 8))"; }

# Screenshots are taken of kuvo's windows, the main window and the
# Equalizer with their frames as they were first (in $area).
area_shot() { shot "$1" "$area"; }
# shown_over SHOT PART: that part of the screen (within $area) shows other
# pixels than the shot
shown_over() {
  area_shot "$work/now.png"
  at_least "$(changed "$1" "$work/now.png" "$(relative "$2" "$area")")" 0.10
}
# unhidden WINDOW: the window's part over the Equalizer shows other pixels
# than the Equalizer did (what lay between them before may look like the
# window), or where there is none its part over the main window other pixels
# than before it opened; a window that meets neither is hidden by none
unhidden() {
  local part
  if part=$(meet "$(inside "$1")" "$where"); then shown_over "$work/equalizer.png" "$part"
  elif part=$(meet "$(inside "$1")" "$area"); then shown_over "$work/before.png" "$part"
  fi
}
# The Equalizer shows what it showed on top at first (in $work/equalizer.png).
equalizer_seen() {
  area_shot "$work/now.png"
  ! at_least "$(changed "$work/equalizer.png" "$work/now.png" "$(relative "$where" "$area")")" 0.05
}
# The Equalizer on top, where it was first, and seen there.
equalizer_on_top() { on_top "$eq" && [ "$(inside "$eq")" = "$where" ] && equalizer_seen; }

# The name of the window that has the keyboard, for a failure's line.
keyboard_with() {
  local id
  id=$(xdotool getactivewindow 2>/dev/null) && xdotool getwindowname "$id" 2>/dev/null || echo "no window"
}
has_keys() { # has_keys WHAT WINDOW
  if within 3 active_is "$2"; then pass "$1"; else fail "$1 (the keyboard is with $(keyboard_with))"; fi
}
# seen_with_keys NAME WINDOW [WHEN]
seen_with_keys() {
  check "${3:+$3 }$1 is seen, not hidden by the Equalizer" within 3 unhidden "$2"
  has_keys "${3:+$3 }$1 has the keyboard" "$2"
}
# turns NAME WINDOW KEY: the key, sent to the window, changes what the
# screen shows of it (a page of its own)
turns() {
  local common
  common=$(meet "$(inside "$2")" "$area") || { fail "$1 lies over kuvo's windows"; return; }
  common=$(relative "$common" "$area")
  area_shot "$work/page.png"
  xdotool key "$3"
  sleep 0.3
  page_changed() { area_shot "$work/now.png"; at_least "$(changed "$work/page.png" "$work/now.png" "$common")" 0.005; }
  check "$3 turns the page of $1, seen on the screen" within 2 page_changed
}
# holds_in_front NAME WINDOW CLICKS: NAME seen with the keyboard, then after
# each of CLICKS clicks on the Equalizer and after one on the main window
holds_in_front() {
  local name=$1 window=$2 clicks=$3 n=0 point
  seen_with_keys "$name" "$window"
  while read -r point && [ $n -lt "$clicks" ]; do
    n=$((n + 1))
    click_at $point
    sleep 0.5
    seen_with_keys "$name" "$window" "after click $n on the Equalizer,"
  done < <(points "$eq" "$window")
  [ $n -eq "$clicks" ] || fail "$clicks points of the Equalizer lie outside $name"
  point=$(points "$main" "$window" "$eq" | head -1)
  if [ -n "$point" ]; then
    click_at $point
    sleep 0.5
    seen_with_keys "$name" "$window" "after a click on the main window,"
  else
    fail "a point of the main window lies outside $name and the Equalizer"
  fi
}

# A modal window left open leaves the program waiting for it: the steps end.
give_up() {
  fail "$1"
  kill "$pid"; wait "$pid"
  [ -z "$other" ] || kill "$other"
  echo "$failures failure(s)"
  exit 1
}
# open_modal NAME KEY...: the keys in the main window, which has the keyboard
# without a click once a modal window has closed, open NAME (in $window)
open_modal() {
  local name=$1; shift
  pointer_aside
  area_shot "$work/before.png"
  xdotool key "$@"
  window=$(wait_window "$name" 5 "$eq") && return
  fail "the main window's keys $* open $name"
  # as a user would: a click on the main window first
  to_main
  click_at $(points "$main" "$eq" | head -1)
  sleep 0.3
  area_shot "$work/before.png"
  xdotool key "$@"
  window=$(wait_window "$name" 5 "$eq") || give_up "$name opens"
}
# closed NAME: once NAME has gone, the Equalizer is on top where it was and
# the main window has the keyboard
closed() {
  pass "$1 closes"
  check "after $1 the Equalizer is on top again, where it was" within 3 equalizer_on_top
  has_keys "after $1 the main window has the keyboard" "$main"
}

# other_program WHEN: another program's window, half over the main window
# and half over the Equalizer, comes in front of the main window when
# brought forward but stays behind the Equalizer
other_program() {
  local when=$1 ex ey ew eh id ox oy ow oh left over
  read -r ex ey ew eh < <(inside "$eq")
  xmessage -buttons "" -geometry 200x150+$((ex - 80))+$((ey + eh / 3)) -bg magenta -fg magenta \
    -title "Another program" " " 2>/dev/null &
  other=$!
  if id=$(wait_window "Another program" 5); then
    sleep 0.3
    read -r ox oy ow oh < <(inside "$id")
    left="$((ox + 4)) $((oy + 4)) $(($(frame "$eq" | cut -d' ' -f1) - ox - 8)) $((oh - 8))"
    over=$(shrunk "$(meet "$(inside "$id")" "$(inside "$eq")")")
    # as a task bar would bring it forward (a manager may map it behind
    # the window that has the keyboard)
    timeout 5 xdotool windowactivate --sync "$id"
    sleep 0.6
    shot "$work/other.png" "$ox $oy $ow $oh"
    in_front_of_main() {
      [ "$(meet "$left" "$(inside "$main")")" = "$left" ] &&
        at_least "$(coloured "$work/other.png" "$(relative "$left" "$ox $oy")" magenta)" 0.9
    }
    check "$when, another program's window brought forward comes in front of the main window" in_front_of_main
    check "$when, the Equalizer stays in front of another program's window" \
      eval '! at_least "$(coloured "$work/other.png" "$(relative "$over" "$ox $oy")" magenta)" 0.02'
    check "$when, the main window does not stay on top of other programs" eval '! on_top "$main"'
  else
    fail "another program's window shows"
  fi
  kill "$other"; wait "$other" 2>/dev/null; other=""
}

# A MIDI file of one note, for Save as; a file that is no GS file; a long
# recording, whose work can be paused before it ends.
python3 - "$work/song.mid" <<'PY'
import struct, sys
track = bytes([0, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0, 0xFF, 0x2F, 0])
with open(sys.argv[1], "wb") as out:
    out.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track)
PY
echo "not GS" >"$work/damaged.gs"
sox -n -r 11025 -c 1 -b 16 "$work/tone.wav" synth 300 sine 440

# --- at start: the box saying that a file failed to open, against the splash
XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache KUVO_DEVICES=virtual "$kuvo" "$work/damaged.gs" "$work/song.mid" \
  2>"$work/stderr" &
pid=$!
splash=$(wait_window "KUVO Splash" 20) || give_up "the splash shows"
box=$(wait_window "Error opening file" 20) || give_up "a file that fails to open at start is told in a box"
sleep 0.5
splash_shows() { xdotool search --onlyvisible --name '^KUVO Splash$' >/dev/null 2>&1; }
# What the screen shows of the box where the splash lies, last while the
# splash still shows (it closes by itself) and then once it has gone: the
# same when the box stood in front of it. A box placed off the splash is not
# hidden by it.
if common=$(meet "$(inside "$box")" "$(inside "$splash")"); then
  seen_with_splash=""
  while splash_shows && [ $SECONDS -lt 30 ]; do
    shot "$work/shot.png" "$common"
    splash_shows && mv "$work/shot.png" "$work/with-splash.png" && seen_with_splash=yes
    sleep 0.2
  done
  gone_window "KUVO Splash" 1 || fail "the splash goes by itself while the box shows"
  sleep 0.5
  shot "$work/after-splash.png" "$common"
  box_seen() {
    [ -n "$seen_with_splash" ] &&
      ! at_least "$(changed "$work/with-splash.png" "$work/after-splash.png" "$(relative "$common" "$common")")" 0.05
  }
  check "the box at start is seen, not hidden by the splash" box_seen
else
  pass "the box at start is seen, not hidden by the splash, which it does not meet"
fi
has_keys "the box at start has the keyboard" "$box"
xdotool key Return
gone_window "Error opening file" 3 || give_up "Return answers the box at start"
main=$(wait_window KUVO 20) || give_up "the main window KUVO shows"
gone_window "KUVO Splash" 5
to_main
xdotool key alt+o; sleep 0.3; xdotool key Down Return
eq=$(wait_window Equalizer 5) || give_up "Options > Show Equalizer shows it"
sleep 0.5
where=$(inside "$eq")
area=$(span "$(frame "$main")" "$(frame "$eq")")
# The Equalizer as it shows once shown, in front of the main window.
pointer_aside
sleep 0.3
area_shot "$work/equalizer.png"
check "the Equalizer is on top" on_top "$eq"
other_program "with the Equalizer shown"

to_main
open_modal "Recognition Settings" alt+o r
holds_in_front "Recognition Settings" "$window" 4
turns "Recognition Settings" "$window" ctrl+Tab
xdotool key Escape
gone_window "Recognition Settings" 3 || give_up "Esc closes Recognition Settings"
closed "Recognition Settings"

open_modal Options alt+o Down Down Return
holds_in_front Options "$window" 1
turns Options "$window" ctrl+Tab
xdotool key Escape
gone_window Options 3 || give_up "Esc closes Options"
closed Options

# closes_by_escape NAME KEY...: the keys open NAME, which holds in front and
# closes by Esc
closes_by_escape() {
  local name=$1; shift
  open_modal "$name" "$@"
  holds_in_front "$name" "$window" 1
  xdotool key Escape
  gone_window "$name" 3 || give_up "Esc closes $name"
  closed "$name"
}
closes_by_escape About alt+h a
closes_by_escape "Wave Recorder" alt+f r

# Save as over a file that exists asks first: the message box stands in
# front of the Equalizer too, and Esc (No) returns to the dialog.
open_modal "Save As" alt+f s
dialog=$window
holds_in_front "Save As" "$dialog" 1
xdotool key ctrl+a; xdotool type --delay 10 "$work/song.mid"
area_shot "$work/before.png"
xdotool key Return
if box=$(wait_window "Save As" 5 "$dialog"); then
  holds_in_front "the question whether to replace the file" "$box" 1
  xdotool key Escape
  back_in_save_as() { active_is "$dialog" && ! xdotool search --onlyvisible --name '^Save As$' | grep -qx "$box"; }
  check "Esc answers the question and leaves Save As with the keyboard" within 2 back_in_save_as
else
  fail "a name that exists asks whether to replace it"
fi
xdotool key Escape
gone_window "Save As" 3 || give_up "Esc closes Save As"
closed "Save As"

# File > Open opens the long recording by its name typed in.
open_modal Open alt+f o
holds_in_front Open "$window" 1
xdotool key ctrl+a; xdotool type --delay 10 "$work/tone.wav"; xdotool key Return
gone_window Open 10 || give_up "the name typed into Open opens the recording"
closed Open

# Process > Go! on it: the progress window, paused by its first button,
# then its work cancelled, which a message box tells.
open_modal "Processing..." alt+p g
xdotool key space
progress=$window
holds_in_front "the progress window" "$progress" 1
xdotool key Tab space
gone_window "Processing..." 10 || give_up "Cancel ends the work"
if box=$(wait_window "Error in conversion process" 5); then
  holds_in_front "the box saying that the work was cancelled" "$box" 1
  xdotool key Return
  gone_window "Error in conversion process" 3 || give_up "Return answers the box"
  closed "the box saying that the work was cancelled"
else
  fail "a box says that the work was cancelled"
fi

other_program "after the last modal window"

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
