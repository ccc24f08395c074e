#!/usr/bin/env bash
# Starts the built kuvo where Qt finds its platform plugin or its display in
# ways of its own: a bundle's folder, a qt.conf, the environment's folders, a
# Wayland session's usual socket. kuvo starts wherever Qt can; where Qt
# cannot, kuvo says one line of its own and exits 1, never Qt's abort.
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
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  if [ -n "$compositor" ]; then kill "$compositor" 2>/dev/null; wait "$compositor" 2>/dev/null; fi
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
# one_line WHAT TEXT COMMAND...: kuvo ends with 1 (no abort, no core dump)
# and says one line of its own that holds TEXT
one_line() {
  local what=$1 text=$2 out rc; shift 2
  out=$("$@" 2>&1 >/dev/null); rc=$?
  check "$what: kuvo exits 1 (it ended with $rc)" [ $rc -eq 1 ]
  check "$what: kuvo says one line of its own naming $text" \
    bash -c '[ "$(printf "%s\n" "$1" | wc -l)" -eq 1 ] && [[ $1 == "kuvo: "* ]] && [[ $1 == *"$2"* ]]' _ "$out" "$text" ||
    echo "--- it said: $out"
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

echo "$failures failure(s)"
[ $failures -eq 0 ]
