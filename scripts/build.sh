#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh FOLDER [BUILD_TYPE] [TARGET...]
# Without targets everything is built: program, library, resources, tests and benchmarks.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$top/build}"
type="${2:-RelWithDebInfo}"
shift $(($# < 2 ? $# : 2))
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j"$(nproc)" --target "$@"
else
  cmake --build "$dir" -j"$(nproc)"
fi
