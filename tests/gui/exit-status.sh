#!/usr/bin/env bash
# Runs the built program as a user would, answering each message box with the
# Return key, and checks the exit status, which is 255 in every outcome.
#   exit-status.sh PROGRAM   (under with-xvfb, inside in-netns: no service reachable)
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
XDG_CONFIG_HOME="$work/config" ProgramFiles="$work/programs" "$program" &
pid=$!
boxes=0
for _ in $(seq 120); do
  sleep 0.25
  kill -0 "$pid" 2>/dev/null || break
  for window in $(xdotool search --onlyvisible --classname "$(basename "$program")" 2>/dev/null); do
    xdotool windowfocus --sync "$window" 2>/dev/null && xdotool key Return && boxes=$((boxes + 1))
  done
done
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  echo "the program did not exit" >&2
  exit 1
fi
wait "$pid"
status=$?
echo "exit status $status after $boxes key presses"
[ "$boxes" -ge 1 ] || { echo "no message box was shown" >&2; exit 1; }
[ "$status" -eq 255 ]
