#!/usr/bin/env bash
# Starts the built kuvo where Qt finds its platform plugin or its display in
# ways of its own: a bundle's folder, a qt.conf, the environment's folders, a
# Wayland session's usual socket; and where Qt alone would abort or wait for
# ever: linuxfb without a framebuffer, an X server that refuses the
# connection, a display socket that never answers. kuvo starts wherever Qt
# can; where Qt cannot, kuvo says one line of its own and exits 1, never
# Qt's abort, and never waits without end.
# Usage: kuvo_start_setups.sh KUVO QXCB (QXCB: Qt's X platform plugin file;
# run under scripts/with-xvfb).
set -uo pipefail
kuvo=$1
qxcb=$2
qt_plugins=$(dirname "$(dirname "$qxcb")")
work=$(mktemp -d)
failures=0
pid=""
compositor=""
refusing=""
silent=""
cleanup() {
  local server
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  for server in "$compositor" "$refusing" "$silent"; do
    if [ -n "$server" ]; then kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/../../support/window_steps.sh"

export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache KUVO_DEVICES=virtual
unset QT_QPA_PLATFORM QT_QPA_PLATFORM_PLUGIN_PATH QT_PLUGIN_PATH WAYLAND_DISPLAY WAYLAND_SOCKET XDG_SESSION_TYPE

# program_in DIR: a copy of kuvo in DIR, which Qt takes as the program's
# folder (a link would lead Qt to the build's folder)
program_in() {
  mkdir -p "$1"
  cp "$kuvo" "$1/kuvo"
  echo "$1/kuvo"
}
# with_qt_conf DIR PLATFORMS: a copy of kuvo whose qt.conf puts Qt's plugins
# in DIR/plugins, with the platform folder PLATFORMS (already filled) there
with_qt_conf() {
  mkdir -p "$1/plugins"
  printf '[Paths]\nPlugins=plugins\n' >"$1/qt.conf"
  program_in "$1"
}

show_stderr() {
  echo "--- kuvo's standard error:"; tail -20 "$work/stderr"; echo "---"
}
stop() {
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""
}
# starts_on_x WHAT COMMAND...: the main window KUVO shows on the X server
# (a program that ends first has not started)
starts_on_x() {
  local what=$1 shown=1; shift
  "$@" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name '^KUVO$' >/dev/null 2>&1 && { shown=0; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ $shown -eq 0 ]; then pass "$what: kuvo starts on X"; else fail "$what: kuvo starts on X"; show_stderr; fi
  stop
  gone_window KUVO 10 || fail "$what: the window goes with the program"
}
# starts_on_wayland WHAT COMMAND...: kuvo names its main window KUVO to the
# compositor (libwayland's own trace of the requests)
starts_on_wayland() {
  local what=$1; shift
  WAYLAND_DEBUG=client "$@" 2>"$work/stderr" &
  pid=$!
  local titled=1
  for _ in $(seq 300); do
    grep -q 'xdg_toplevel@[0-9]*\.set_title("KUVO")' "$work/stderr" && { titled=0; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ $titled -eq 0 ]; then pass "$what: kuvo shows its main window on Wayland"; else
    fail "$what: kuvo shows its main window on Wayland"; show_stderr; fi
  stop
}
# one_line WHAT TEXT COMMAND...: kuvo ends with 1 (no abort, no core dump,
# within a minute) and says one line of its own that holds TEXT
one_line() {
  local what=$1 text=$2 out rc runner watchdog; shift 2
  "$@" 2>"$work/said" >/dev/null &
  runner=$!
  (sleep 60 && kill -KILL "$runner") >/dev/null 2>&1 &
  watchdog=$!
  wait "$runner"; rc=$?
  kill "$watchdog" 2>/dev/null; wait "$watchdog" 2>/dev/null
  out=$(cat "$work/said")
  check "$what: kuvo exits 1 (it ended with $rc)" [ $rc -eq 1 ]
  if [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] && [[ $out == "kuvo: "* ]] && [[ $out == *"$text"* ]]; then
    pass "$what: kuvo says one line of its own naming $text"
  else
    fail "$what: kuvo says one line of its own naming $text"; echo "--- it said: $out"
  fi
}

# --- a qt.conf beside the program
empty=$(with_qt_conf "$work/conf-empty")
one_line "a qt.conf whose plugin folder holds no platform" '"xcb"' "$empty"

mkdir -p "$work/conf-renamed/plugins/platforms"
cp "$qxcb" "$work/conf-renamed/plugins/platforms/libqwayland-generic.so"
starts_on_x "a qt.conf whose platform plugin is named by its metadata, not its file name" \
  "$(with_qt_conf "$work/conf-renamed")"

mkdir -p "$work/conf-fake/plugins/platforms"
echo "not a library" >"$work/conf-fake/plugins/platforms/libqxcb.so"
one_line "a qt.conf whose libqxcb.so is no library" '"xcb"' "$(with_qt_conf "$work/conf-fake")"

mkdir -p "$work/env/platforms"
cp "$qxcb" "$work/env/platforms/"
starts_on_x "a qt.conf with no platform and QT_QPA_PLATFORM_PLUGIN_PATH with one" \
  env QT_QPA_PLATFORM_PLUGIN_PATH="$work/env/platforms" "$empty"
starts_on_x "a qt.conf with no platform and QT_PLUGIN_PATH with one" \
  env QT_PLUGIN_PATH="$work/nothing:$work/env" "$empty"

# --- a bundle: the platform plugin in the program's own folder, with Qt's
# own plugin folder hidden in a mount namespace of the test's own
mkdir -p "$work/hidden" "$work/bundle/platforms" "$work/bundle-bare/platforms"
hide=""
for way in "unshare -m" "unshare -rm"; do
  $way sh -c 'mount --bind "$1" "$2"' hidden "$work/hidden" "$qt_plugins" 2>/dev/null && { hide=$way; break; }
done
if [ -z "$hide" ]; then
  echo "skip: the bundle layout, since no mount namespace of its own may be made here"
else
  hidden() { # hidden COMMAND...: COMMAND with Qt's own plugin folder empty
    exec $hide sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' hidden "$work/hidden" "$qt_plugins" "$@"
  }
  cp "$qxcb" "$work/bundle/platforms/"
  starts_on_x "the bundle layout ($hide)" hidden "$(program_in "$work/bundle")"
  one_line "the bundle layout without its platform plugin ($hide)" '"xcb"' hidden "$(program_in "$work/bundle-bare")"
fi

# --- Wayland, on a compositor without a screen
if ! command -v weston >/dev/null; then
  echo "skip: the Wayland setups, since weston is not installed"
else
  runtime=$work/runtime
  mkdir -m 700 "$runtime"
  XDG_RUNTIME_DIR=$runtime weston --no-config --backend=headless-backend.so --socket=wayland-0 --idle-time=0 \
    >"$work/weston.log" 2>&1 &
  compositor=$!
  for _ in $(seq 100); do
    [ -S "$runtime/wayland-0" ] && break
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -S "$runtime/wayland-0" ]; then
    fail "weston listens on wayland-0"; tail -20 "$work/weston.log"
  else
    starts_on_wayland "a Wayland session on its usual socket" \
      env -u DISPLAY XDG_RUNTIME_DIR="$runtime" XDG_SESSION_TYPE=wayland "$kuvo"
    mkdir -p "$work/conf-x/plugins/platforms"
    cp "$qxcb" "$work/conf-x/plugins/platforms/"
    one_line "a Wayland desktop whose qt.conf leaves Qt no Wayland plugin" '"wayland"' \
      env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-0 "$(with_qt_conf "$work/conf-x")"
  fi
fi

# --- linuxfb without a framebuffer: Qt starts without any screen and would
# abort at the first window
fbs=("linuxfb:fb=$work/no-framebuffer")
if compgen -G "/dev/fb*" >/dev/null; then echo "skip: linuxfb without any framebuffer, since this machine has one"; else
  fbs+=(linuxfb); fi
for fb in "${fbs[@]}"; do
  one_line "QT_QPA_PLATFORM=$fb" 'no screen to show the windows on' env QT_QPA_PLATFORM="$fb" "$kuvo"
done

# --- an X server that takes only the clients that bring its cookie, and a
# client without one
xauth -f "$work/server-auth" add :0 MIT-MAGIC-COOKIE-1 "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
: >"$work/no-auth"
Xvfb -displayfd 3 -auth "$work/server-auth" -screen 0 640x480x24 -nolisten tcp -noreset \
  3>"$work/refusing-display" 2>"$work/refusing.log" &
refusing=$!
for _ in $(seq 200); do
  [ -s "$work/refusing-display" ] && break
  kill -0 "$refusing" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$work/refusing-display" ]; then
  fail "an X server with a cookie starts"; tail -20 "$work/refusing.log"
else
  number=$(head -1 "$work/refusing-display")
  one_line "an X server that refuses the connection" \
    "the display :$number refused the connection: Authorization required" \
    env XAUTHORITY="$work/no-auth" DISPLAY=":$number" "$kuvo"
fi

# --- a display socket that takes the connection and never answers (where
# libxcb looks first: the abstract socket of a display no server holds)
python3 - "$work/silent-display" <<'PYTHON' &
import os, socket, sys, time
listener = socket.socket(socket.AF_UNIX)
for number in range(4711, 5711):
    if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
        continue
    try:
        listener.bind("\0/tmp/.X11-unix/X%d" % number)
        break
    except OSError:
        continue
else:
    sys.exit("no free display number")
listener.listen(8)
with open(sys.argv[1] + ".part", "w") as named:
    named.write("%d\n" % number)
os.rename(sys.argv[1] + ".part", sys.argv[1])
time.sleep(300)
PYTHON
silent=$!
for _ in $(seq 100); do
  [ -s "$work/silent-display" ] && break
  sleep 0.05
done
if [ ! -s "$work/silent-display" ]; then
  fail "a socket that never answers listens"
else
  number=$(head -1 "$work/silent-display")
  one_line "a display socket that never answers" "the display :$number does not answer" \
    env -u WAYLAND_DISPLAY DISPLAY=":$number" "$kuvo"
fi

echo "$failures failure(s)"
[ $failures -eq 0 ]
