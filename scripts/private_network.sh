#!/usr/bin/env bash
# Runs a command in a network of its own that has only the loopback interface,
# up: nothing else on the machine can hold the ports its tests use (the
# engine's fixed port among them) and nothing outside the machine can be
# reached. Root gets a plain network namespace, another user one inside a user
# namespace of its own. Where neither can be made, the command runs as it is,
# with a warning.
# Usage: scripts/private_network.sh COMMAND [ARGS...]
set -uo pipefail

# ip lies in /usr/sbin, which a user's search path may not hold.
inner='PATH="$PATH:/usr/sbin:/sbin" ip link set lo up && exec "$@"'
if [ "$(id -u)" -eq 0 ]; then
  enter=(unshare --net --)
else
  enter=(unshare --user --map-current-user --net --)
fi
if "${enter[@]}" sh -c "$inner" sh true 2>/dev/null; then
  exec "${enter[@]}" sh -c "$inner" sh "$@"
fi
echo "warning: no private network namespace here; running with the machine's network" >&2
exec "$@"
