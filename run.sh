#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Only clipapp is
# built, with what it needs (the library, the skin, layout, option file and
# catalog); ./test.sh builds the tests.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
scripts/build.sh build RelWithDebInfo clipapp
app=build/stage/clipapp
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$app"
fi
exec "$app"
