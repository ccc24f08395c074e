# Steps that the scripts driving kuvo on an X server share: a check that
# counts failures in $failures, and waits for windows by their names.
# Sourced, never run.

fail() { echo "FAIL: $* ($SECONDS s)"; failures=$((failures + 1)); }
pass() { echo "ok: $* ($SECONDS s)"; }
check() { # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# waits up to $2 seconds for a visible window named $1 (xdotool compares names
# without case) other than the window $3; prints its id
wait_window() {
  local name=$1 seconds=${2:-10} other=${3:-none} id
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | grep -vx -- "$other" | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
gone_window() { # waits up to $2 seconds for no visible window named $1
  for _ in $(seq $(($2 * 10))); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
# waits up to $2 seconds for the child process $1 to end and returns its exit
# status; one still running then is killed, says so, and returns 124
ends_within() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; return; }
    sleep 0.1
  done
  echo "process $pid did not end within $seconds s: killed"
  kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  return 124
}

# What the screen shows, for what a window manager's lists cannot tell (a
# window listed above another may still be drawn below it). Rectangles are
# "X Y WIDTH HEIGHT" in screen pixels.
# inside WINDOW: where the window's inside lies on the screen (xdotool's
# position of a framed window counts the frame twice)
inside() {
  xwininfo -id "$1" 2>/dev/null | awk -F: '/Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
    /^ *Width/ { w = $2 } /^ *Height/ { h = $2 } END { if (w > 0) printf "%d %d %d %d\n", x, y, w, h; else exit 1 }'
}
# frame WINDOW: the window with the frame its manager draws around it
frame() {
  local x y w h left right top bottom
  read -r x y w h < <(inside "$1") || return 1
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,) ||
    { left=30; right=30; top=30; bottom=30; }
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}
meet() { # meet RECT RECT: the part they share, or nothing
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, " "); split(b, q, " ")
    x = p[1] > q[1] ? p[1] : q[1]; y = p[2] > q[2] ? p[2] : q[2]
    r = p[1] + p[3] < q[1] + q[3] ? p[1] + p[3] : q[1] + q[3]; s = p[2] + p[4] < q[2] + q[4] ? p[2] + p[4] : q[2] + q[4]
    if (r > x && s > y) printf "%d %d %d %d\n", x, y, r - x, s - y; else exit 1 }'
}
span() { # span RECT RECT: the smallest rectangle holding both, within the screen
  local screen
  screen=$(xwininfo -root | awk -F: '/^ *Width/ { w = $2 } /^ *Height/ { h = $2 } END { printf "0 0 %d %d", w, h }')
  meet "$screen" "$(awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, " "); split(b, q, " ")
    x = p[1] < q[1] ? p[1] : q[1]; y = p[2] < q[2] ? p[2] : q[2]
    r = p[1] + p[3] > q[1] + q[3] ? p[1] + p[3] : q[1] + q[3]; s = p[2] + p[4] > q[2] + q[4] ? p[2] + p[4] : q[2] + q[4]
    printf "%d %d %d %d\n", x, y, r - x, s - y }')"
}
holds() { # holds RECT X Y: the point lies in the rectangle
  awk -v a="$1" -v x="$2" -v y="$3" 'BEGIN { split(a, p, " "); exit !(x >= p[1] && x < p[1] + p[3] && y >= p[2] && y < p[2] + p[4]) }'
}
# shot FILE RECT: that part of the screen as it is now (the whole screen is
# slow to read under a compositing manager)
shot() { import -window root -crop "$(crop "$2")" +repage "$1"; }
crop() { set -- $1; echo "${3}x${4}+${1}+${2}"; } # an ImageMagick geometry of a rectangle
relative() { # relative RECT ORIGIN: the rectangle counted from the corner of the rectangle ORIGIN
  set -- $1 $2; echo "$(($1 - $5)) $(($2 - $6)) $3 $4"
}
# changed SHOT SHOT RECT: the share of the pixels in RECT (of the shots) that
# differ between them (a dialog's face and a white list differ by 6 %)
changed() {
  local count
  count=$(compare -metric AE -fuzz 4% "$1[$(crop "$3")]" "$2[$(crop "$3")]" null: 2>&1)
  set -- $3
  awk -v n="$count" -v w="$3" -v h="$4" 'BEGIN { printf "%.4f\n", n / (w * h) }'
}
coloured() { # coloured SHOT RECT COLOUR: the share of the pixels in RECT (of the shot) in that colour
  convert "$1[$(crop "$2")]" -fuzz 10% -fill black +opaque "$3" -fill white -opaque "$3" -format '%[fx:mean]\n' info:
}
at_least() { awk -v v="$1" -v t="$2" 'BEGIN { exit !(v >= t) }'; }
