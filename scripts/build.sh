#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh FOLDER [BUILD_TYPE]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$top/build}"
type="${2:-RelWithDebInfo}"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$dir" -j"$(nproc)"
