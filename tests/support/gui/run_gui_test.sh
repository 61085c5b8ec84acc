#!/usr/bin/env bash
# Runs one window test program on a virtual X server of its own. The server
# picks a free display itself (-displayfd), so window tests run in parallel
# without the display-number race of starting several xvfb-run -a at once.
# -noreset: the server would otherwise reset when its last client goes (a test
# that kills the program), and a client that connects meanwhile is refused.
set -uo pipefail
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 200); do
  [[ -s "$work/display" ]] && break
  sleep 0.05
done
if [[ ! -s "$work/display" ]]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 2
fi
export DISPLAY=":$(head -n1 "$work/display")"
"$@"
