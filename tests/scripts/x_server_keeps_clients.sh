#!/usr/bin/env bash
# Starts the X server the test command runs its tests under, exactly as it starts it, and storms it
# with short connections from two processes: none may be refused or cut off. A server that resets when
# its last client leaves fails this (a test process starting in that moment loses its display).
#
#   tests/scripts/x_server_keeps_clients.sh X_CLIENT_STORM [SECONDS=4]
#
# J294_XVFB_SERVER_ARGS, when set, replaces the server's arguments (to see the check fail with others).
set -u
storm="$1"
seconds="${2:-4}"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
server_args="${J294_XVFB_SERVER_ARGS:-$xvfb_server_args}"
echo "X server arguments: $server_args"
xvfb-run -a -s "$server_args" "$storm" "$seconds" 2
