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
