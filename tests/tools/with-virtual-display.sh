#!/bin/sh
# Runs a command under a virtual X server of its own and returns the command's status:
#   with-virtual-display.sh [-s 'server arguments'] command [arguments...]
# Without Xvfb it says "gl-window skipped: ..." and succeeds (the entries skip on that line).
#
# Why not "xvfb-run -a": it picks a display number by looking for lock files, so two runs
# started together can pick the same one, and it only signals its server at the end without
# waiting for it. The next run could then start a server on the number a dying one still held,
# and a program meeting the dying server found no display at all and fell back to running
# without a window. Here the server picks a free number itself (-displayfd), and it has exited
# before this script does.
# -noreset: an X server resets when its last client leaves and drops connections meanwhile, so a
# program that opens the display, closes it and opens it again (the program checks for a display
# before it makes its windows) sometimes found none.
set -u
server_args="-screen 0 1280x1024x24"
if [ "${1:-}" = "-s" ]; then
  server_args=$2
  shift 2
fi
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xauth >/dev/null 2>&1; then
  echo "gl-window skipped: no Xvfb or xauth"
  exit 0
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/virtual-display.XXXXXX") || exit 1
server=""
clean_up() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$folder"
}
trap clean_up EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Only clients holding this cookie may connect. The server takes every cookie in its file,
# whatever display the entry names; the client's entry names the display the server chose.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$folder/server"
: >"$folder/client"
xauth -q -f "$folder/server" add :0 . "$cookie" || exit 1

# shellcheck disable=SC2086  # the server arguments are words
Xvfb -displayfd 3 -nolisten tcp -noreset -auth "$folder/server" $server_args 3>"$folder/number" 2>"$folder/server.log" &
server=$!
# The number is written, with its line end, once the server accepts connections.
waited=0
while ! grep -q '^[0-9][0-9]*$' "$folder/number" 2>/dev/null || [ "$(tail -c 1 "$folder/number" | od -An -c | tr -d ' ')" != '\n' ]; do
  if ! kill -0 "$server" 2>/dev/null || [ "$waited" -ge 600 ]; then
    echo "with-virtual-display: Xvfb did not start:" >&2
    cat "$folder/server.log" >&2
    exit 1
  fi
  sleep 0.05
  waited=$((waited + 1))
done
number=$(cat "$folder/number")
xauth -q -f "$folder/client" add ":$number" . "$cookie" || exit 1

DISPLAY=":$number" XAUTHORITY="$folder/client" "$@"
status=$?
exit $status
