#!/bin/sh
# Starts Vessra: the local service on a free loopback port over the user's data folder, then the
# window; the service stops when the window closes. Paths are found from this script's own place,
# so an unpacked package runs as well as an installed one.
set -eu
here=$(dirname "$(readlink -f "$0")")
lib="$here/../lib/vessra"
data="${VESSRA_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/vessra}"

# Vessra is already running: hand it the arguments (a vessra: link) and start nothing else.
if "$lib/vessra-window" --hand-over "$@" 2>/dev/null; then
  exit 0
fi
mkdir -p "$data"
chmod 700 "$data"
log="$data/service.log"

"$lib/vessra-service" --port 0 --data "$data" >"$log" 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM

port=""
tries=0
while [ -z "$port" ]; do
  port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$log" | head -n 1)
  [ -n "$port" ] && break
  if ! kill -0 "$service" 2>/dev/null || [ "$tries" -ge 600 ]; then
    echo "vessra: the local service did not start (its log: $log):" >&2
    cat "$log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.1
done

status=0
VESSRA_API_BASE_URL="http://127.0.0.1:$port/business-api" "$lib/vessra-window" "$@" || status=$?
exit "$status"
