#!/usr/bin/env bash
# Drives the built kuvo on an X server of its own, as a user would: keys
# through the XTEST extension, windows found by their names, and the store
# file read back. Usage: kuvo_blackbox.sh KUVO (run under scripts/with-xvfb).
set -uo pipefail
kuvo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
pid=""

. "$(dirname "$0")/../../support/window_steps.sh"

click_into() { # focuses a window by clicking inside it
  xdotool mousemove --window "$1" "${2:-400}" "${3:-300}" click 1
  sleep 0.3
}

store_of() { echo "$1/Kestrelvandomires/kuvo.reg"; }

start() { # start CONFIG_HOME: runs kuvo, waits for its main window
  XDG_CONFIG_HOME=$1 XDG_CACHE_HOME=$work/cache KUVO_DEVICES=virtual "$kuvo" 2>"$work/stderr" &
  pid=$!
  main=$(wait_window KUVO 20) || { fail "the main window KUVO shows"; show_stderr; return 1; }
}
show_stderr() { # what the program said before it failed, for the log
  echo "--- kuvo's standard error:"; grep -v XDG_RUNTIME_DIR "$work/stderr" | tail -40; echo "---"
}
close_splash() {
  local splash
  splash=$(wait_window "KUVO Splash" 1) && xdotool mousemove --window "$splash" 100 100 click 1 2>/dev/null
  gone_window "KUVO Splash" 2
}
exit_by_menu() { # File > Exit, then the process ends with 0
  click_into "$main"
  xdotool key alt+f; sleep 0.3; xdotool key x
  local waited=0
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid"; return 1; fi
  wait "$pid"
}

# store_has STORE [NAME=VALUE...]: the store holds the default options, both
# tool-window states with their sizes, and each value given (a value "-"
# means the name must be absent).
store_has() {
  python3 - "$@" <<'PY'
import re, sys
path, wanted = sys.argv[1], sys.argv[2:]
try:
    text = open(path, encoding="utf-8").read().replace("\\\n  ", "")
except OSError:
    sys.exit(1)
values = dict(re.findall(r'^"([^"]*)"=(.*)$', text, re.M))
def blob(name):
    v = values.get(name, "")
    return v[4:].split(",") if v.startswith("hex:") else []
options = ["1d", "00", "00", "00", "01", "00", "01", "01", "01", "01", "00", "01", "01"] + ["00"] * 11 + ["01"] * 3 + ["00"] * 57
ok = (blob("Options") == options and values.get("Options Size") == "dword:00000054"
      and len(blob("Wave Recording Data")) == 20 and values.get("Wave Recording Data Size") == "dword:00000014"
      and len(blob("Equalizer Data")) == 4 and values.get("Equalizer Data Size") == "dword:00000004")
for pair in wanted:
    name, value = pair.split("=", 1)
    ok = ok and (name not in values if value == "-" else values.get(name) == value)
sys.exit(0 if ok else 1)
PY
}

# --- without a display
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kuvo" 2>&1 >/dev/null); rc=$?
check "without a display kuvo exits 1" [ $rc -eq 1 ]
check "without a display kuvo prints one line" [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 -a -n "$out" ]
out=$(env QT_QPA_PLATFORM=nosuch "$kuvo" 2>&1 >/dev/null); rc=$?
check "with a platform Qt has no plugin for kuvo exits 1" [ $rc -eq 1 ]
check "with a platform Qt has no plugin for kuvo prints one line" [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 -a -n "$out" ]
out=$("$kuvo" -platform nosuch 2>&1 >/dev/null); rc=$?
check "with a platform on its command line that Qt has no plugin for kuvo exits 1" [ $rc -eq 1 ]

# --- a first start with an empty configuration folder
config=$work/first
mkdir -p "$config"
XDG_CONFIG_HOME=$config XDG_CACHE_HOME=$work/cache KUVO_DEVICES=virtual "$kuvo" 2>"$work/stderr" &
pid=$!
splash=$(wait_window "KUVO Splash" 3); check "the splash shows at once" [ -n "$splash" ]
main=$(wait_window KUVO 20); check "the main window KUVO shows" [ -n "$main" ]
check "the splash is still there after 3 s" bash -c "sleep 2.5; xdotool search --onlyvisible --name '^KUVO Splash\$' >/dev/null"
check "the splash is gone after about 4 s" gone_window "KUVO Splash" 3
click_into "$main"
xdotool key alt+h; sleep 0.3; xdotool key a
about=$(wait_window About 5); check "Help > About shows the box About" [ -n "$about" ]
xdotool key Escape
check "Esc closes the about box" gone_window About 3
click_into "$main"
xdotool key F1
check "F1 opens the help window" bash -c "timeout 5 xdotool search --sync --onlyvisible --name '^Kuvo Help\$' >/dev/null"
help=$(wait_window "Kuvo Help" 1) && xdotool windowunmap "$help" 2>/dev/null
xdotool windowmove "$main" 123 77; sleep 0.5
check "File > Exit ends the program normally" exit_by_menu
store=$(store_of "$config")
check "the store holds the default options, the tool-window states, the window's place and no Settings" \
  store_has "$store" Settings=- Left=dword:0000007b Top=dword:0000004d

# --- a second start puts the window where it was left
start "$config" && {
  close_splash
  geometry=$(xdotool getwindowgeometry "$main" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p')
  check "a second start puts the window where it was left" [ "$geometry" = "123,77" ]
  # A sound server that dies makes its client library's writes raise
  # SIGPIPE; kuvo ignores the signal and goes on.
  kill -PIPE "$pid"; sleep 0.3
  check "kuvo lives through a SIGPIPE" kill -0 "$pid"
  check "the second start ends normally" exit_by_menu
}

# --- a MIDI and a GS file named on the command line, still open at exit, are
# the recent files after a restart
tarnel=$(dirname "$kuvo")/../console/tarnel
gsdir=$work/gs
mkdir -p "$gsdir"
if [ -x "$tarnel" ] && (cd "$gsdir" && sox -n -r 22050 -c 1 -b 16 tone.wav synth 1 sine 440 && "$tarnel" w tone.wav) >/dev/null 2>&1; then
  recent=$work/recent
  mkdir -p "$recent"
  XDG_CONFIG_HOME=$recent XDG_CACHE_HOME=$work/cache KUVO_DEVICES=virtual "$kuvo" "$gsdir/tone.mid" "$gsdir/tone.gs" 2>"$work/stderr" &
  pid=$!
  both_recent() { # both files in the list, in either order
    local store name
    store=$(store_of "$recent")
    store_has "$store" "Recent File Count=dword:00000002" || return 1
    for name in tone.mid tone.gs; do
      grep -qxF -e "\"Recent File 1\"=\"$gsdir/$name\"" -e "\"Recent File 2\"=\"$gsdir/$name\"" "$store" || return 1
    done
  }
  if main=$(wait_window KUVO 20); then
    close_splash
    check "a program with a MIDI and a GS window open ends normally" exit_by_menu
    check "the MIDI and GS windows closed at exit are the recent files" both_recent
    start "$recent" && {
      close_splash
      check "the restart without files ends normally" exit_by_menu
      check "the recent files survive the restart" both_recent
    }
  else
    fail "the main window KUVO shows with a MIDI and a GS file named"
  fi
else
  fail "tarnel writes the GS file of a tone"
fi

# --- File > Record Wave records from the virtual input; Done opens the
# recording in the wave window. A temporary recording is asked about before
# anything deletes it: File > Close and Exit ask "Unsaved File", Escape
# keeps it, No deletes it, Yes saves it with the recorder's save dialog.
recording=$work/recording
mkdir -p "$recording"
record_and_done() { # record_and_done [CACHE [SECONDS]]: records (1.5 s) and presses Done;
  # prints the temporary recording, found in CACHE (the usual one when not given)
  local cache=${1:-$work/cache} seconds=${2:-1.5}
  click_into "$main"
  xdotool key alt+f; sleep 0.3; xdotool key r
  local recorder
  recorder=$(wait_window "Wave Recorder" 10) || return 1
  xdotool windowfocus "$recorder" 2>/dev/null; sleep 0.3
  xdotool key r; sleep "$seconds"; xdotool key r; sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$recorder")"
  # Done is the middle one of the three buttons along the bottom.
  xdotool mousemove --window "$recorder" $((WIDTH / 2)) $((HEIGHT - 23)) click 1
  # The document windows live inside the main window, out of xdotool's
  # sight: a recording that Done took is a kept "w_Rec" file and no
  # message box.
  sleep 1
  find "$cache" -name 'w_Rec*.wav' | head -1
}
answer_unsaved_file() { # answer_unsaved_file KEY: answers the one "Unsaved File" box
  local box
  box=$(wait_window "Unsaved File" 10) || return 1
  xdotool windowfocus "$box" 2>/dev/null; sleep 0.2; xdotool key "$1"
  gone_window "Unsaved File" 5
}
step_temporary_recording_is_asked_about() {
  local file size dialog waited=0
  start "$recording" || return
  close_splash
  file=$(record_and_done) || { fail "File > Record Wave shows the recorder"; exit_by_menu; return; }
  size=$(stat -c %s "$file" 2>/dev/null || echo 0)
  check "Done keeps the recording as a temporary WAV file" test -n "$file" -a "$size" -gt 44100
  check "Done opens the recording without a message" bash -c "! xdotool search --onlyvisible --name '^Wave Recorder\$' >/dev/null"
  click_into "$main"; xdotool key alt+f; sleep 0.3; xdotool key c
  check "File > Close on a temporary recording asks Unsaved File; Escape answers" answer_unsaved_file Escape
  check "Escape keeps the recording" test -n "$file" -a -e "$file"
  click_into "$main"; xdotool key alt+f; sleep 0.3; xdotool key c
  check "File > Close asks again; No answers" answer_unsaved_file n
  check "No deletes the recording" test -n "$file" -a ! -e "$file"
  file=$(record_and_done)
  check "a second recording opens" test -n "$file" -a -e "$file"
  cp "$file" "$work/recorded.wav" 2>/dev/null
  click_into "$main"; xdotool key alt+f; sleep 0.3; xdotool key x
  check "Exit with a temporary recording asks Unsaved File; Escape answers" answer_unsaved_file Escape
  check "a cancelled Exit keeps the program and the recording" bash -c "kill -0 $pid && test -e '$file'"
  click_into "$main"; xdotool key alt+f; sleep 0.3; xdotool key x
  check "Exit asks again; Yes answers" answer_unsaved_file y
  if dialog=$(wait_window "Save As" 10); then
    xdotool windowfocus "$dialog" 2>/dev/null; sleep 0.3
    xdotool key ctrl+a; xdotool type --delay 20 "$recording/take.wav"; xdotool key Return
  else
    fail "Yes shows the recorder's save dialog"
  fi
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid"; fail "the program ends after the recording is saved"; else
    wait "$pid"; check "the program ends normally after the recording is saved" [ $? -eq 0 ]; fi
  check "the saved recording holds the recorded bytes" cmp -s "$work/recorded.wav" "$recording/take.wav"
  check "the temporary recording goes with the program" test -n "$file" -a ! -e "$file"
}
step_temporary_recording_is_asked_about

# --- the wave window plays on the virtual output in real time: Space plays,
# pauses and plays on, the play line moves and goes when playback ends by
# itself, and Play Selected stops at the selection's end. The play line is
# read from screenshots: over the white of a silent file it is the one
# colour #0000A0.
playing=$work/playing
mkdir -p "$playing"
sox -n -r 22050 -c 1 -b 16 "$work/quiet.wav" trim 0 10
XDG_CONFIG_HOME=$playing XDG_CACHE_HOME=$work/cache KUVO_DEVICES=virtual "$kuvo" "$work/quiet.wav" 2>"$work/stderr" &
pid=$!
if main=$(wait_window KUVO 20); then
  close_splash
  xdotool windowfocus "$main" 2>/dev/null; sleep 0.3
  while read -r verdict what; do
    if [ "$verdict" = ok ]; then pass "$what"; else fail "$what"; fi
  done < <(python3 - "$main" <<'PY'
import re, subprocess, sys, time
window = sys.argv[1]

def line():
    """The play line in the main window now: (column, top, bottom) or None."""
    shot = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], capture_output=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", shot)
    if not header:
        return None
    width = int(header.group(1))
    columns = {}
    for hit in re.finditer(rb"\x00\x00\xa0", shot[header.end():]):
        if hit.start() % 3 == 0:
            y, x = divmod(hit.start() // 3, width)
            columns.setdefault(x, []).append(y)
    x = max(columns, key=lambda c: len(columns[c]), default=None)
    return (x, min(columns[x]), max(columns[x])) if x is not None and len(columns[x]) >= 20 else None

def until(test, seconds=30):
    """Screenshots until test(line) holds; the last line seen, or False."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        seen = line()
        if test(seen):
            return seen
    return False

def key(name):
    subprocess.run(["xdotool", "key", name])

def check(what, ok):
    print("ok" if ok else "FAIL", what, flush=True)
    return ok

key("space")
first = until(lambda seen: seen is not None)
if check("Space in the wave window plays: the play line shows", first):
    x, top, bottom = first
    check("the play line moves", until(lambda seen: seen and seen[0] > x))
    key("space")
    last = [None]
    def stands(seen):
        stood = seen is not None and last[0] is not None and seen[0] == last[0][0]
        last[0] = seen
        return stood
    held = until(stands)
    if check("Space pauses: the play line stands", held):
        key("space")
        check("Space plays on: the play line moves again", until(lambda seen: seen and seen[0] > held[0]))
    farthest = [x]
    def gone(seen):
        if seen:
            farthest[0] = max(farthest[0], seen[0])
        return seen is None
    check("playback ends by itself: the play line goes", until(gone) is None)

    # A right click halfway along what has played ends the selection there.
    end = (x + farthest[0]) // 2
    subprocess.run(["xdotool", "mousemove", "--window", window, str(end), str((top + bottom) // 2), "click", "3"])
    key("space")
    check("Play Selected plays the new selection: the play line shows", until(lambda seen: seen is not None))
    farthest = [0]
    check("Play Selected ends by itself: the play line goes", until(gone) is None)
    check("Play Selected ends at the selection's end", farthest[0] <= end + 1)
PY
)
  check "a program that has played a wave ends normally" exit_by_menu
else
  fail "the main window KUVO shows with a wave file named"
fi

# --- damaged stores start with the defaults and are written whole again
key='[HKEY_CURRENT_USER\Software\Kestrelvandomires\KUVO 2.70]'
damage() { # damage NAME LINES...
  local name=$1; shift
  local dir=$work/damaged-$name
  mkdir -p "$dir/Kestrelvandomires"
  { printf 'REGEDIT4\n\n%s\n' "$key"; printf '%s\n' "$@"; } >"$(store_of "$dir")"
  echo "$dir"
}
big=hex:$(head -c $((10 * 1024 * 1024 / 3)) /dev/zero | od -An -v -tx1 -w1000000 | tr -s ' ' ',' | sed 's/^,//; s/,$//')
declare -A cases=(
  [short]="$(damage short '"Options"=hex:1d,00,00,00,00,00' '"Options Size"=dword:00000006')"
  [huge-size]="$(damage huge-size '"Options"=hex:1d,00,00,00' '"Options Size"=dword:ee6b2800')"
  [other-type]="$(damage other-type '"Options"="not a blob"' '"Options Size"=dword:00000054')"
  [no-parse]="$(damage no-parse '"Options"=hex:1d,00,zz,,,' '"Options Size"=dword:00000054' 'this line does not parse')"
  [ten-mb]="$(damage ten-mb "\"Options\"=$big" '"Options Size"=dword:00a00000')"
)
for name in "${!cases[@]}"; do
  dir=${cases[$name]}
  start "$dir" || continue
  close_splash
  check "a store with $name options starts and ends normally" exit_by_menu
  check "after a store with $name options the next close writes a whole, valid file" store_has "$(store_of "$dir")"
done

# --- a store that cannot be written at close: one message box, then a
# normal end
# answer_one_store_box: after File > Exit, exactly one box under "Kuvo", and
# the program ends with 0 once it is answered, with no other box
answer_one_store_box() {
  local box waited=0
  click_into "$main"
  xdotool key alt+f; sleep 0.3; xdotool key x
  box=$(wait_window '(Error|Kuvo)' 10 "$main") || { fail "$1: a message box shows at close"; kill "$pid"; return; }
  check "$1: the box is the program's own, captioned Kuvo" [ "$(xdotool getwindowname "$box")" = Kuvo ]
  click_into "$box" 20 10; xdotool key Return
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 100 ]; do
    if xdotool search --onlyvisible --name '^(Error|Kuvo)$' >/dev/null 2>&1; then break; fi
    sleep 0.1; waited=$((waited + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid"; fail "$1: the program ends after one box"; else
    wait "$pid"; check "$1: the program ends normally after one box" [ $? -eq 0 ]; fi
}
step_store_cannot_be_written() {
  local blocked=$work/blocked limited=$work/limited
  mkdir -p "$blocked"
  touch "$blocked/Kestrelvandomires"  # a file where the folder should be
  start "$blocked" && { close_splash; answer_one_store_box "a store folder that is a file"; }
  # no file may grow (this binds root too): the store's staged copy cannot be written
  mkdir -p "$limited"
  (trap '' XFSZ; ulimit -f 0; exec env XDG_CONFIG_HOME="$limited" XDG_CACHE_HOME="$work/cache" KUVO_DEVICES=virtual "$kuvo") \
    2>"$work/stderr" &
  pid=$!
  main=$(wait_window KUVO 20) || { fail "the main window KUVO shows under a file size limit"; show_stderr; kill "$pid"; return; }
  close_splash
  answer_one_store_box "a store that cannot grow"
}
step_store_cannot_be_written

# --- Exit asks every unsaved window before any closes: "No" to the first,
# Cancel to the second keeps both windows and the wave window with its
# temporary file, and the next Exit asks both again
# answer_unsaved ANSWER...: after File > Exit, answers each "Unsaved File"
# box with the next key; prints how many were asked
answer_unsaved() {
  local asked=0 box key answered="$main"
  click_into "$main"
  xdotool key alt+f; sleep 0.3; xdotool key x
  for key in "$@"; do
    box=$(wait_window "Unsaved File" 10 "$answered") || break
    asked=$((asked + 1))
    xdotool windowfocus "$box" 2>/dev/null; sleep 0.2; xdotool key "$key"
    answered=$box
    for _ in $(seq 30); do
      xdotool search --onlyvisible --name '^Unsaved File$' 2>/dev/null | grep -qx -- "$box" || break
      sleep 0.1
    done
  done
  # a box beyond the answers given counts too
  wait_window "Unsaved File" 1 "$answered" >/dev/null && asked=$((asked + 1))
  echo "$asked"
}
step_exit_cancel_keeps_windows() {
  local dir=$work/exit-cancel mp3 temp asked waited=0
  mkdir -p "$dir/config"
  mp3=$dir/tone.mp3
  sox -n -r 22050 -c 1 -b 16 "$dir/tone.wav" synth 1 sine 440 && lame --quiet "$dir/tone.wav" "$mp3" \
    || { fail "sox and lame make an MP3 tone"; return; }
  XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache KUVO_DEVICES=virtual "$kuvo" "$mp3" 2>"$work/stderr" &
  pid=$!
  main=$(wait_window KUVO 20) || { fail "the main window KUVO shows with an MP3 named"; show_stderr; kill "$pid"; return; }
  close_splash
  temp=$(find "$dir/cache" -name 'w_*.wav' 2>/dev/null | head -1)
  check "the MP3 opens from a temporary WAV file" test -n "$temp"
  # Go ! on the wave window: an unsaved GS and an unsaved MIDI result
  click_into "$main"
  xdotool key alt+p; sleep 0.3; xdotool key g
  sleep 1
  gone_window "Processing..." 60 || fail "the recognition of the tone ends"
  asked=$(answer_unsaved n Escape)
  check "Exit asks both unsaved results, No then Cancel" [ "$asked" -eq 2 ]
  check "a cancelled Exit leaves the program running" kill -0 "$pid"
  check "a cancelled Exit keeps the wave window's temporary file" test -n "$temp" -a -e "$temp"
  asked=$(answer_unsaved n n)
  check "the next Exit asks both questions again" [ "$asked" -eq 2 ]
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid"; fail "the program ends after both answers No"; else
    wait "$pid"; check "the program ends normally after both answers No" [ $? -eq 0 ]; fi
  check "the wave window's temporary file goes with the program" test -n "$temp" -a ! -e "$temp"
}
step_exit_cancel_keeps_windows

# --- two programs closed at once leave one whole store
pair=$work/pair
mkdir -p "$pair"
start "$pair" && { first=$pid; firstMain=$main; }
close_splash
XDG_CONFIG_HOME=$pair XDG_CACHE_HOME=$work/cache KUVO_DEVICES=virtual "$kuvo" 2>/dev/null &
second=$!
sleep 1; close_splash
secondMain=$(xdotool search --onlyvisible --name '^KUVO$' | grep -v "^$firstMain\$" | head -1)
if [ -n "${firstMain:-}" ] && [ -n "$secondMain" ]; then
  xdotool windowmove "$secondMain" 300 300; sleep 0.3
  click_into "$firstMain" 200 200; xdotool key alt+f; sleep 0.2; xdotool key x
  click_into "$secondMain" 200 200; xdotool key alt+f; sleep 0.2; xdotool key x
  rc1=0; ends_within "$first" 10 || rc1=$?; rc2=0; ends_within "$second" 10 || rc2=$?
  check "two programs closed at once both end normally" [ $rc1 -eq 0 -a $rc2 -eq 0 ]
  check "two programs closed at once leave one whole store" store_has "$(store_of "$pair")"
else
  fail "two programs start side by side"
  kill "${first:-}" "$second" 2>/dev/null
fi

# --- refused options, a damaged window place, a damaged recent-file list and
# a display that does not answer; each step its own function
main_key="${key%]}\\MainWindow]"
store_with() { # store_with NAME LINES...: a store folder whose file holds LINES; a line "--" opens "MainWindow"
  local name=$1 line; shift
  local dir=$work/store-$name
  mkdir -p "$dir/Kestrelvandomires"
  {
    printf 'REGEDIT4\n\n%s\n' "$key"
    for line in "$@"; do
      if [ "$line" = -- ]; then printf '\n%s\n' "$main_key"; else printf '%s\n' "$line"; fi
    done
  } >"$(store_of "$dir")"
  echo "$dir"
}

refused_options_keep_temporary_files_in_the_cache() {
  local options dir cache here song tmp expansion
  # the default options with MIDI device 99 (offset 16)
  options=hex:1d,00,00,00,01,00,01,01,01,01,00,01,01,00,00,00,63$(printf ',00%.0s' $(seq 7)),01,01,01$(printf ',00%.0s' $(seq 57))
  dir=$(store_with refused "\"Options\"=$options" '"Options Size"=dword:00000054')
  cache=$work/cache-refused
  here=$work/started-here
  song=$work/songs/tone.mp3
  mkdir -p "$here" "$(dirname "$song")"
  if ! sox -n -r 22050 -c 1 -b 16 "$work/songs/tone.wav" synth 3 sine 440 2>/dev/null ||
     ! lame --quiet "$work/songs/tone.wav" "$song"; then
    fail "sox and lame make an MP3 file"; return
  fi
  local program
  program=$(readlink -f "$kuvo")
  (cd "$here" && XDG_CONFIG_HOME=$dir XDG_CACHE_HOME=$cache KUVO_DEVICES=virtual exec "$program" "$song" 2>"$work/stderr") &
  pid=$!
  local box
  box=$(wait_window "Error setting Options" 20)
  check "a stored MIDI device that does not exist shows Error setting Options" [ -n "$box" ]
  [ -n "$box" ] && { click_into "$box" 20 10; xdotool key Return; }
  main=$(wait_window KUVO 20) || { fail "the main window KUVO shows after refused options"; show_stderr; kill "$pid"; wait "$pid"; return; }
  close_splash
  tmp=$cache/Kestrelvandomires/tmp
  for _ in $(seq 100); do
    expansion=$(find "$tmp" -name 'w_*.wav' 2>/dev/null | head -1)
    [ -n "$expansion" ] && break
    sleep 0.1
  done
  check "after refused options the MP3's expansion is in the per-user temporary folder" test -n "$expansion"
  check "after refused options nothing is made in the folder kuvo started from" [ -z "$(ls -A "$here")" ]
  check "a program whose options were refused ends normally" exit_by_menu
  check "nothing is left in the folder kuvo started from" [ -z "$(ls -A "$here")" ]
}

damaged_place_opens_on_the_screen() { # damaged_place_opens_on_the_screen NAME MAINWINDOW-LINES...
  local name=$1; shift
  local dir screen_w screen_h rss written_w written_h
  dir=$(store_with "place-$name" -- '"Version"=dword:0000001a' "$@")
  read -r screen_w screen_h < <(xdotool getdisplaygeometry)
  start "$dir" || { kill "$pid"; wait "$pid"; return; }
  close_splash
  eval "$(xdotool getwindowgeometry --shell "$main")"
  check "with a $name place the main window opens within the screen" \
    [ "$X" -ge 0 -a "$Y" -ge 0 -a $((X + WIDTH)) -le "$screen_w" -a $((Y + HEIGHT)) -le "$screen_h" ]
  rss=$(ps -o rss= -p "$pid" | tr -d ' ')
  check "with a $name place the program stays under 300 MB" [ "${rss:-0}" -gt 0 -a "${rss:-0}" -lt $((300 * 1024)) ]
  check "a program started with a $name place ends normally" exit_by_menu
  written_w=$(( $(sed -n 's/^"Width"=dword:\([0-9a-f]*\)$/0x\1/p' "$(store_of "$dir")") ))
  written_h=$(( $(sed -n 's/^"Height"=dword:\([0-9a-f]*\)$/0x\1/p' "$(store_of "$dir")") ))
  check "after a $name place the size written at exit fits the screen" \
    [ "$written_w" -gt 0 -a "$written_w" -le "$screen_w" -a "$written_h" -gt 0 -a "$written_h" -le "$screen_h" ]
}

damaged_recent_entry_leaves_the_others() {
  local dir lines=() i
  for i in $(seq 9); do lines+=("\"Recent File $i\"=\"/music/$i.gs\""); done
  lines[3]='"Recent File 4"=dword:00000007'
  dir=$(store_with recent -- '"Recent File Count"=dword:00000009' "${lines[@]}")
  start "$dir" || { kill "$pid"; wait "$pid"; return; }
  close_splash
  check "a program started with a damaged recent file ends normally" exit_by_menu
  local store
  store=$(store_of "$dir")
  check "one damaged recent file leaves the eight others, written back at exit" bash -c "
    grep -qx '\"Recent File Count\"=dword:00000008' '$store' &&
    grep -qx '\"Recent File 1\"=\"/music/1.gs\"' '$store' &&
    grep -qx '\"Recent File 4\"=\"/music/5.gs\"' '$store' &&
    grep -qx '\"Recent File 8\"=\"/music/9.gs\"' '$store'"
}

unreachable_display_is_one_line() {
  local number=99 out rc
  # a display number no server holds here, 99 when it is free
  while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
  out=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$number" "$kuvo" 2>&1 >/dev/null); rc=$?
  check "with DISPLAY=:$number and no server there kuvo exits 1" [ $rc -eq 1 ]
  check "with DISPLAY=:$number and no server there kuvo prints one line" [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 -a -n "$out" ]
}

# named_file_is_the_recent_file CONFIG_HOME NAME WHAT: kuvo started with the
# MIDI file NAME on its command line opens it, and after exit its name's own
# bytes are the one recent file
named_file_is_the_recent_file() {
  local dir=$1 name=$2 what=$3 store
  mkdir -p "$dir"
  XDG_CONFIG_HOME=$dir XDG_CACHE_HOME=$work/cache KUVO_DEVICES=virtual "$kuvo" "$name" 2>"$work/stderr" &
  pid=$!
  main=$(wait_window KUVO 20) || { fail "the main window KUVO shows with $what named"; show_stderr; return; }
  close_splash
  check "a program with $what open ends normally" exit_by_menu
  store=$(store_of "$dir")
  check "$what is the recent file, byte for byte" bash -c "
    LC_ALL=C grep -qx '\"Recent File Count\"=dword:00000001' '$store' &&
    LC_ALL=C grep -qxF '\"Recent File 1\"=\"$name\"' '$store'"
}

# --- a MIDI file whose name is Latin-1, not UTF-8
latin1_name_opens() {
  local name=$work/caf$'\xe9'.mid
  [ -f "$gsdir/tone.mid" ] && cp "$gsdir/tone.mid" "$name" || { fail "a MIDI file with a Latin-1 name is made"; return; }
  named_file_is_the_recent_file "$work/latin1" "$name" "the MIDI file with a Latin-1 name"
}

# --- a MIDI file whose name holds a byte-order mark (U+FEFF, and U+FFFE),
# beside its namesake without it, opens itself, not the namesake
marked_names_open_themselves() {
  local mark hex dir name
  for mark in $'\xef\xbb\xbf' $'\xef\xbf\xbe'; do
    hex=$(printf '%s' "$mark" | od -An -tx1 | tr -d ' ')
    dir=$work/marked-$hex
    mkdir -p "$dir/files"
    name=$dir/files/so${mark}ng.mid
    cp "$gsdir/tone.mid" "$name" && cp "$gsdir/tone.mid" "$dir/files/song.mid" ||
      { fail "a MIDI file with a byte-order mark in its name is made"; return; }
    named_file_is_the_recent_file "$dir" "$name" "the MIDI file named with $hex"
  done
}

# --- Save as onto a GS file whose name is Latin-1: the question Qt's dialog
# asks of a UTF-8 name comes, and No keeps the file as it was, byte for byte
latin1_save_as_asks() {
  local dir=$work/latin1-save name before dialog box
  mkdir -p "$dir/config"
  name=$dir/caf$'\xe9'.gs
  [ -f "$gsdir/tone.gs" ] && cp "$gsdir/tone.gs" "$name" || { fail "a GS file with a Latin-1 name is made"; return; }
  before=$(stat -c %i "$name")
  XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$work/cache KUVO_DEVICES=virtual "$kuvo" "$name" 2>"$work/stderr" &
  pid=$!
  main=$(wait_window KUVO 20) || { fail "the main window KUVO shows with a Latin-1 GS file named"; show_stderr; return; }
  close_splash
  click_into "$main"; xdotool key alt+f; sleep 0.3; xdotool key s
  if dialog=$(wait_window "Save As" 10); then
    xdotool windowfocus "$dialog" 2>/dev/null; sleep 0.5; xdotool key Return
    box=$(wait_window "Save As" 5 "$dialog")
    check "Save as onto the Latin-1 name asks before replacing it" [ -n "$box" ]
    [ -n "$box" ] && { xdotool windowfocus "$box" 2>/dev/null; sleep 0.2; xdotool key n; sleep 0.5; }
    check "No goes back to the dialog" bash -c "xdotool search --onlyvisible --name '^Save As\$' | grep -qx '$dialog'"
    xdotool windowfocus "$dialog" 2>/dev/null; sleep 0.2; xdotool key Escape
    gone_window "Save As" 5
  else
    fail "File > Save as shows the GS save dialog"
  fi
  check "No keeps the Latin-1 named file, byte for byte" bash -c "[ \"\$(stat -c %i '$name')\" = '$before' ] && cmp -s '$name' '$gsdir/tone.gs'"
  check "a program that kept its Latin-1 named file ends normally" exit_by_menu
}

# --- the store and a document kept elsewhere and linked in: Save as onto
# the GS file opened through its link asks, Yes writes the window's data into
# the file the link names, and Exit writes the store through its link; both
# links stay links
linked_store_and_document_write_through() {
  local dir=$work/linked dialog box store
  mkdir -p "$dir/config/Kestrelvandomires" "$dir/dotfiles" "$dir/dot" "$dir/files"
  [ -f "$gsdir/tone.gs" ] && cp "$gsdir/tone.gs" "$dir/dot/take.gs" || { fail "a GS file to link is made"; return; }
  ln -s ../dot/take.gs "$dir/files/take.gs"
  ln -s ../../dotfiles/kuvo.reg "$dir/config/Kestrelvandomires/kuvo.reg"
  XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$work/cache KUVO_DEVICES=virtual "$kuvo" "$dir/files/take.gs" 2>"$work/stderr" &
  pid=$!
  main=$(wait_window KUVO 20) || { fail "the main window KUVO shows with a linked GS file named"; show_stderr; return; }
  close_splash
  # The file the link names changes under the open window; the save puts
  # the window's data back.
  printf 'changed' >"$dir/dot/take.gs"
  click_into "$main"; xdotool key alt+f; sleep 0.3; xdotool key s
  if dialog=$(wait_window "Save As" 10); then
    xdotool windowfocus "$dialog" 2>/dev/null; sleep 0.5; xdotool key Return
    box=$(wait_window "Save As" 5 "$dialog")
    check "Save as onto the linked GS file asks before replacing the file it names" [ -n "$box" ]
    [ -n "$box" ] && { xdotool windowfocus "$box" 2>/dev/null; sleep 0.2; xdotool key y; gone_window "Save As" 5; }
  else
    fail "File > Save as shows the GS save dialog"
  fi
  # The window writes once the dialog has gone.
  for _ in $(seq 50); do cmp -s "$dir/dot/take.gs" "$gsdir/tone.gs" && break; sleep 0.1; done
  check "Yes keeps the document's link a link" [ -L "$dir/files/take.gs" ]
  check "Yes writes the window's data into the file the link names" cmp -s "$dir/dot/take.gs" "$gsdir/tone.gs"
  check "a program with a linked store ends normally" exit_by_menu
  store=$dir/config/Kestrelvandomires/kuvo.reg
  check "Exit keeps the store's link a link" [ -L "$store" ]
  check "Exit writes the store into the file its link names" store_has "$dir/dotfiles/kuvo.reg" \
    "Recent File 1=\"$dir/files/take.gs\""
}

# --- on ALSA with KUVO_DEVICES unset, as on a machine without a sound card
# whose default reaches a sound server: an ALSA configuration of the test's
# own (ALSA_CONFIG_PATH names it, so neither the system's files nor the
# user's ~/.asoundrc are read) whose default is the file plugin over null.
# Play All writes the wave's samples there, a recording starts and Done
# opens it, and a MIDI window plays on the software synthesizer, which
# sounds there. That default keeps no time: it takes and gives frames as
# fast as they come, so the recording is kept short.
alsa_default_plays_and_records() {
  local dir=$work/alsa config played waited=0 file size glyph
  config=$dir/asound.conf
  played=$dir/played.raw
  mkdir -p "$dir"
  cat >"$config" <<EOF
pcm.!default {
  type asym
  playback.pcm { type file; slave.pcm { type null }; format "raw"; file "$played" }
  capture.pcm { type file; slave.pcm { type null }; format "raw"; file "/dev/null"; infile "$dir/fed.raw" }
}
EOF
  sox -n -r 22050 -c 1 -b 16 "$dir/fed.wav" synth 0.2 sine 330 && sox "$dir/fed.wav" -t raw "$dir/fed.raw" &&
    sox -n -r 22050 -c 1 -b 16 "$dir/tone.wav" synth 0.5 sine 440 && sox "$dir/tone.wav" -t raw "$dir/tone.raw" ||
    { fail "sox makes the tones for ALSA's default"; return; }
  # aplay fills its last period with silence: the tone is what its output begins with.
  check "ALSA's own player plays the tone on the test's default" bash -c "ALSA_CONFIG_PATH='$config' aplay -q -D default '$dir/tone.wav' &&
    cmp -s -n $(stat -c %s "$dir/tone.raw") '$played' '$dir/tone.raw' && [ \$(stat -c %s '$played') -ge $(stat -c %s "$dir/tone.raw") ]"
  rm -f "$played"
  on_alsa() { # on_alsa CONFIG_HOME FILE: kuvo on the test's default, with its main window
    mkdir -p "$1"
    ALSA_CONFIG_PATH=$config XDG_CONFIG_HOME=$1 XDG_CACHE_HOME=$dir/cache env -u KUVO_DEVICES "$kuvo" "$2" 2>"$work/stderr" &
    pid=$!
    main=$(wait_window KUVO 20) || { fail "the main window KUVO shows on ALSA's default"; show_stderr; kill "$pid"; wait "$pid"; return 1; }
    close_splash
    return 0
  }
  on_alsa "$dir/wave" "$dir/tone.wav" || return
  # Play All is the wave window's one button in its colour, #2882AA.
  glyph=$(import -window "$main" -depth 8 txt:- 2>/dev/null | python3 -c "
import re, sys
hits = [tuple(map(int, m.groups())) for m in re.finditer(r'^(\d+),(\d+): .*#2882AA', sys.stdin.read(), re.M)]
if hits and max(x for x, _ in hits) - min(x for x, _ in hits) < 40:
    print(sum(x for x, _ in hits) // len(hits), sum(y for _, y in hits) // len(hits))")
  if [ -n "$glyph" ]; then
    xdotool mousemove --window "$main" "${glyph% *}" "${glyph#* }" click 1
    while [ "$(stat -c %s "$played" 2>/dev/null || echo 0)" -lt "$(stat -c %s "$dir/tone.raw")" ] && [ $waited -lt 100 ]; do
      sleep 0.1; waited=$((waited + 1))
    done
    sleep 0.5
    check "Play All on ALSA's default plays without an error" \
      bash -c "! xdotool search --onlyvisible --name '^File Playback Error\$' >/dev/null"
    check "Play All on ALSA's default writes the wave's samples there, byte for byte" cmp -s "$played" "$dir/tone.raw"
  else
    fail "the wave window shows its Play All button"
  fi
  # One wave window at a time: the played one goes before the recording opens.
  click_into "$main"; xdotool key alt+f; sleep 0.3; xdotool key c; sleep 0.5
  file=$(record_and_done "$dir/cache" 0.2)
  size=$(stat -c %s "$file" 2>/dev/null || echo 0)
  check "a recording on ALSA's default is kept as a temporary WAV file" test -n "$file" -a "$size" -gt 44
  check "Done opens the recording from ALSA's default without a message" \
    bash -c "! xdotool search --onlyvisible --name '^(Wave Recorder|Error)\$' >/dev/null"
  click_into "$main"; xdotool key alt+f; sleep 0.3; xdotool key x
  check "Exit after recording on ALSA's default asks Unsaved File; No answers" answer_unsaved_file n
  waited=0
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid"; fail "the program on ALSA's default ends"; else
    wait "$pid"; check "a program that played and recorded on ALSA's default ends normally" [ $? -eq 0 ]; fi

  [ -f "$gsdir/tone.mid" ] || { fail "a MIDI file to play on ALSA's default is there"; return; }
  on_alsa "$dir/midi" "$gsdir/tone.mid" || return
  click_into "$main"; xdotool key space
  played_sound() { # the synthesizer's 16-bit stereo output holds a second and a loud sample
    python3 - "$played" <<'PY'
import array, sys
samples = array.array("h")
try:
    samples.frombytes(open(sys.argv[1], "rb").read())
except (OSError, ValueError):
    sys.exit(1)
sys.exit(0 if len(samples) >= 2 * 44100 and max(map(abs, samples)) > 1000 else 1)
PY
  }
  waited=0
  until played_sound || [ $waited -ge 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  check "a MIDI window plays on ALSA's default through the software synthesizer" played_sound
  check "the MIDI window plays without an error" \
    bash -c "! xdotool search --onlyvisible --name '^Error Playing MIDI\$' >/dev/null"
  check "a program that played MIDI on ALSA's default ends normally" exit_by_menu
}

# --- a sound server that keeps time, of the test's own (a PulseAudio daemon
# on a null sink, its socket, home and cookie in the test's folder), that
# ALSA's default reaches with KUVO_DEVICES unset: Play All is heard whole,
# the server killed during Play All ends it with one message and the wave
# window stopped, and a server started again plays again.
timed_server_plays_and_its_loss_is_said() {
  local dir=$work/pulse config server="" capture="" glyph box
  config=$dir/asound.conf
  if ! command -v pulseaudio >/dev/null || ! command -v parec >/dev/null || ! command -v pactl >/dev/null; then
    if [ -n "${CI:-}" ]; then fail "a timed sound server is installed on CI"; else
      echo "skip: no timed sound server: pulseaudio, parec or pactl is not installed"; fi
    return
  fi
  mkdir -p "$dir/home" "$dir/runtime" "$dir/config" "$dir/state" "$dir/kuvo" && chmod 700 "$dir/runtime" ||
    { fail "the sound server's folders are made"; return; }
  echo "autospawn = no" >"$dir/client.conf"
  printf 'pcm.!default { type pulse; server "unix:%s" }\nctl.!default { type pulse; server "unix:%s" }\n' \
    "$dir/pulse.sock" "$dir/pulse.sock" >"$config"
  # The server's own environment only, as a command's prefix; a simple
  # command, so that $! of one started in the background is the program's.
  local in_pulse=(env -i PATH="$PATH" LANG=C HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime"
    XDG_CONFIG_HOME="$dir/config" PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/state"
    PULSE_COOKIE="$dir/cookie" PULSE_CLIENTCONFIG="$dir/client.conf" PULSE_SERVER="unix:$dir/pulse.sock")
  start_server() { # true once the daemon answers on its socket
    rm -f "$dir/pulse.sock"
    "${in_pulse[@]}" pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n --use-pid-file=no --disable-shm=yes \
      --load="module-null-sink sink_name=out rate=44100 channels=1" \
      --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/pulse.sock" >>"$dir/server.log" 2>&1 &
    server=$!
    for _ in $(seq 100); do "${in_pulse[@]}" pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
  }
  stop_server() { [ -z "$server" ] || { kill -9 "$server" 2>/dev/null; wait "$server" 2>/dev/null; server=""; }; }
  start_capture() { # start_capture FILE: true once the capture delivers (it takes a second or two)
    "${in_pulse[@]}" parec -d out.monitor --latency-msec=20 --raw --format=s16le --rate=44100 --channels=1 >"$1" 2>/dev/null &
    capture=$!
    for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.1; done
    return 1
  }
  stop_capture() { [ -z "$capture" ] || { kill "$capture" 2>/dev/null; wait "$capture" 2>/dev/null; capture=""; }; }
  sounds_for() { # sounds_for CAPTURE SECONDS: the tone sounds that long, to within 30 ms (5 ms windows)
    python3 - "$1" "$2" <<'PY'
import array, math, sys
data = open(sys.argv[1], "rb").read()
samples = array.array("h")
samples.frombytes(data[: len(data) // 2 * 2])
window = 220
loud = [i for i in range(0, len(samples) - window + 1, window)
        if math.sqrt(sum(s * s for s in samples[i:i + window]) / window) > 1000]
seconds = (loud[-1] + window - loud[0]) / 44100 if loud else 0.0
print(f"  the capture sounds for {seconds:.3f} s")
sys.exit(0 if abs(seconds - float(sys.argv[2])) <= 0.03 else 1)
PY
  }
  play_all_glyph() { # "x y" of the Play All button's glyph in its colour
    import -window "$main" -depth 8 txt:- 2>/dev/null | python3 -c "
import re, sys
hits = [tuple(map(int, m.groups())) for m in re.finditer(r'^(\d+),(\d+): .*#2882AA', sys.stdin.read(), re.M)]
if hits and max(x for x, _ in hits) - min(x for x, _ in hits) < 40:
    print(sum(x for x, _ in hits) // len(hits), sum(y for _, y in hits) // len(hits))"
  }
  play_all_enabled() { # the glyph shows its colour: it is grey while Play All plays
    [ "$(import -window "$main" -depth 8 miff:- 2>/dev/null |
      convert - -crop "41x41+$((${glyph% *} - 20))+$((${glyph#* } - 20))" +repage txt:- 2>/dev/null |
      grep -c '#2882AA')" -gt 0 ]
  }
  play_all_grey() { ! play_all_enabled; }
  play_all() { # a click on Play All, the pointer then off every window: a button under it is drawn lit
    xdotool mousemove --window "$main" "${glyph% *}" "${glyph#* }" click 1 mousemove 1270 1014
  }
  give_up() { fail "$1"; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; stop_capture; stop_server; }

  start_server || { fail "a sound server of the test's own starts"; tail -n 3 "$dir/server.log"; stop_server; return; }
  sox -n -r 22050 -c 1 -b 16 "$dir/tone.wav" synth 4 sine 440 vol 0.5 ||
    { fail "sox makes the tone for the sound server"; stop_server; return; }
  ALSA_CONFIG_PATH=$config PULSE_CLIENTCONFIG=$dir/client.conf PULSE_COOKIE=$dir/cookie \
    XDG_CONFIG_HOME=$dir/kuvo XDG_CACHE_HOME=$dir/cache env -u KUVO_DEVICES -u PULSE_SERVER \
    "$kuvo" "$dir/tone.wav" 2>"$work/stderr" &
  pid=$!
  main=$(wait_window KUVO 20) || { show_stderr; give_up "the main window KUVO shows on the sound server"; return; }
  close_splash
  glyph=$(play_all_glyph)
  [ -n "$glyph" ] || { give_up "the wave window shows its Play All button"; return; }

  start_capture "$dir/heard.raw" || fail "the sound server's sink is captured"
  play_all
  sleep 5
  stop_capture
  check "Play All on the sound server is heard whole, 4 s" sounds_for "$dir/heard.raw" 4.0
  check "Play All on the sound server plays without an error" \
    bash -c "! xdotool search --onlyvisible --name '^File Playback Error\$' >/dev/null"
  check "the wave window stands stopped after Play All" play_all_enabled

  play_all
  sleep 0.5
  check "Play All is grey while it plays" play_all_grey
  stop_server
  check "the sound server killed during Play All gives a File Playback Error" \
    bash -c "timeout 10 xdotool search --sync --onlyvisible --name '^File Playback Error\$' >/dev/null"
  sleep 1
  check "one message for the lost server" \
    [ "$(xdotool search --onlyvisible --name '^File Playback Error$' 2>/dev/null | wc -l)" -eq 1 ]
  box=$(wait_window "File Playback Error" 1) && { timeout 5 xdotool windowactivate --sync "$box" 2>/dev/null; xdotool key Return; }
  check "the message goes with Enter" gone_window "File Playback Error" 3
  check "the wave window returns to stopped once its server is lost" play_all_enabled

  if start_server; then
    start_capture "$dir/again.raw" || fail "the sound server's sink is captured again"
    play_all
    sleep 5
    stop_capture
    check "Play All on a sound server started again is heard whole" sounds_for "$dir/again.raw" 4.0
  else
    fail "the sound server starts again"
  fi
  # A recording hears what another program plays into the server meanwhile:
  # the server's default source is its one sink's monitor. A fresh capture
  # of that monitor may wait a second or more for its first frames, as
  # arecord's does, so the recording holds less than the time it ran.
  local into file
  click_into "$main"; xdotool key alt+f; sleep 0.3; xdotool key c; sleep 0.5
  sox -n -r 44100 -c 1 -b 16 "$dir/into.wav" synth 12 sine 660 vol 0.5 ||
    { give_up "sox makes the tone played into the sound server"; return; }
  "${in_pulse[@]}" paplay "$dir/into.wav" &
  into=$!
  sleep 1
  file=$(record_and_done "$dir/cache" 4)
  kill "$into" 2>/dev/null; wait "$into" 2>/dev/null
  check "a recording on the sound server holds what another program played into it" python3 - "$file" <<'PY'
import array, math, sys, wave
try:
    with wave.open(sys.argv[1]) as w:
        assert w.getsampwidth() == 2
        frames = w.readframes(w.getnframes())
        rate, channels = w.getframerate(), w.getnchannels()
except (OSError, EOFError, AssertionError, wave.Error):
    sys.exit(1)
samples = array.array("h")
samples.frombytes(frames[: len(frames) // 2 * 2])
window = rate // 50 * channels
loud = [i for i in range(0, len(samples) - window + 1, window)
        if math.sqrt(sum(s * s for s in samples[i:i + window]) / window) > 1000]
print(f"  of {len(samples) / channels / rate:.2f} s the recording sounds for {len(loud) * window / channels / rate:.2f} s")
sys.exit(0 if len(loud) * window >= rate * channels and len(loud) * window >= 0.9 * len(samples) else 1)
PY
  click_into "$main"; xdotool key alt+f; sleep 0.3; xdotool key x
  check "Exit after recording on the sound server asks Unsaved File; No answers" answer_unsaved_file n
  local waited=0
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid"; fail "the program on the sound server ends"; else
    wait "$pid"; check "a program that lost its sound server, played and recorded again ends normally" [ $? -eq 0 ]; fi
  stop_server
}

unreachable_display_is_one_line
latin1_name_opens
latin1_save_as_asks
linked_store_and_document_write_through
marked_names_open_themselves
refused_options_keep_temporary_files_in_the_cache
damaged_place_opens_on_the_screen "huge" '"Left"=dword:00000000' '"Top"=dword:00000000' \
  '"Width"=dword:7fffffff' '"Height"=dword:7fffffff' '"State"=dword:00000000'
damaged_place_opens_on_the_screen "far off" '"Left"=dword:ffff8ad0' '"Top"=dword:00100000' \
  '"Width"=dword:00000200' '"Height"=dword:00000180' '"State"=dword:00000000'
damaged_place_opens_on_the_screen "past the integer range" '"Left"=dword:7fffff00' '"Top"=dword:00000000' \
  '"Width"=dword:00000200' '"Height"=dword:00000180' '"State"=dword:00000000'
damaged_recent_entry_leaves_the_others
alsa_default_plays_and_records
timed_server_plays_and_its_loss_is_said

echo "$failures failure(s)"
[ $failures -eq 0 ]
