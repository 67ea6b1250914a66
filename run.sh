#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
scripts/build.sh build
app=build/stage/clipapp
if [ ! -x "$app" ]; then
  echo "clipapp is not built yet: only the library and its tests exist so far."
  exit 0
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$app"
fi
exec "$app"
