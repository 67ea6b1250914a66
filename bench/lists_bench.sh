#!/usr/bin/env bash
# The task list's commands (Delete, Clear All, add, move) with 100, 1000 and
# 10 000 saved tasks, timed inside the program's windows (bench_lists).
#   bench/lists_bench.sh [BUILD_DIR] [bench_lists arguments...]
# BUILD_DIR defaults to ./build-bench (configured in Release here when new).
# The load average is printed before and after the run.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build-bench}"
shift || true

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
else
  cmake -S "$top" -B "$build" >/dev/null  # picks up targets added since
fi
cmake --build "$build" -j"$(nproc)" --target bench_lists >/dev/null

# Nothing may go through a proxy of the environment.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

bench="$build/bench/bench_lists"
# The added tasks' failed downloads and the toolkit's debug lines are noise here.
quiet() { grep -v -e '^[*<>{}]' -e '^error num' -e 'Debug:' -e 'dbus-daemon' || true; }
echo "load before: $(uptime | sed 's/.*load average: //')"
if [[ -z "${DISPLAY:-}" ]]; then
  "$top/scripts/with-session.sh" "$bench" "$@" 2>&1 | quiet
else
  "$bench" "$@" 2>&1 | quiet
fi
echo "load after:  $(uptime | sed 's/.*load average: //')"
