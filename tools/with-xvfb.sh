#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: starts Xvfb on a free
# display (it tells us through -displayfd when it is ready), exports DISPLAY,
# runs the command and stops that Xvfb, by its process id, when done.
# Usage: tools/with-xvfb.sh COMMAND [ARG...]; the exit code is the command's.
#
# xvfb-run is not used: it needs xauth, which the install script leaves out.
set -u

if [ $# -eq 0 ]; then
  echo "usage: with-xvfb.sh COMMAND [ARG...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-xvfb: Xvfb is not installed (tools/install-deps.sh installs it)" >&2
  exit 127
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX") || exit 1
xvfb_pid=
child_pid=

cleanup() {
  if [ -n "$child_pid" ] && kill -0 "$child_pid" 2>/dev/null; then
    kill -TERM "$child_pid" 2>/dev/null
    wait "$child_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Xvfb writes the display number and a line end to the descriptor once it
# accepts connections. -noreset keeps the server from resetting between a
# client's short probe connection and its real one.
#
# The display is chosen at random among many rather than as the lowest free
# one, so that a program that connects to ":0" whatever DISPLAY says fails
# here instead of drawing on a server that a command beside it happens to
# hold. A display in use, or one whose server fails to start, is given up
# for another.
number=
for _ in $(seq 1 20); do
  candidate=$((RANDOM % 900 + 100))
  if [ -e "/tmp/.X${candidate}-lock" ] || [ -e "/tmp/.X11-unix/X${candidate}" ]; then
    continue
  fi
  : >"$work/display"
  exec {display_fd}>"$work/display"
  Xvfb ":$candidate" -displayfd "$display_fd" -nolisten tcp -noreset -screen 0 1920x1080x24 >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec {display_fd}>&-
  for _ in $(seq 1 200); do
    if [ "$(wc -l <"$work/display")" -ge 1 ]; then
      number=$(head -n 1 "$work/display")
      break
    fi
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      break
    fi
    sleep 0.05
  done
  [ -n "$number" ] && break
  kill -TERM "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
done
if [ -z "$number" ]; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"

# The command runs in the background so that a signal to this script is
# handled at once and passed on to it.
"$@" <&0 &
child_pid=$!
wait "$child_pid"
status=$?
child_pid=
# What the server said helps when a command lost its display.
if [ "$status" -ne 0 ] && [ -s "$work/xvfb.log" ]; then
  echo "with-xvfb: the command failed; the X server's log:" >&2
  tail -n 20 "$work/xvfb.log" >&2
fi
exit "$status"
