#!/usr/bin/env bash
# Runs a command the way the tests need it: a virtual display, a private session
# bus and an unlocked Secret Service keyring in a throw-away data folder.
set -euo pipefail
export NO_AT_BRIDGE=1
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME="$data"
# An empty password creates no login keyring: with no default collection every
# store would wait for an unlock prompt that nobody answers.
inner='printf "throwaway" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$@"'
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- sh -c "$inner" sh "$@"
else
  dbus-run-session -- sh -c "$inner" sh "$@"
fi
