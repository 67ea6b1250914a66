#!/usr/bin/env bash
# Benchmarks of the running program: start to main frame shown (against a bare
# toolkit frame), start and resident memory with 0, 1000 and 10 000 restored
# tasks, and the longest stall of the main thread's event loop while ten
# downloads run at full loopback speed.
#   bench/app_bench.sh [BUILD_DIR] [START_RUNS] [STALL_ROUNDS]
# BUILD_DIR defaults to ./build-bench (configured in Release here when new).
# Runs under a virtual display and a private session (scripts/with-session.sh)
# when there is no display. Every request of the program goes to 127.0.0.1.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build-bench}"
runs="${2:-10}"
rounds="${3:-5}"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
else
  cmake -S "$top" -B "$build" >/dev/null  # picks up targets added since
fi
cmake --build "$build" -j"$(nproc)" --target clipapp bench_app bench_bare_frame >/dev/null

# Nothing may go through a proxy of the environment.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

bench="$build/bench/bench_app"
run() {
  if [[ -z "${DISPLAY:-}" ]]; then
    "$top/scripts/with-session.sh" "$bench" "$@"
  else
    "$bench" "$@"
  fi
}
# The library's transfer trace and the update check's error line are noise here.
quiet() { grep -v -e '^[*<>{}]' -e '^error num' -e 'Debug:' -e 'dbus-daemon' || true; }

echo "== start to main frame shown ($runs runs)"
run start "$runs" 2>&1 | quiet
for tasks in 0 1000 10000; do
  echo "== start and memory with $tasks restored tasks"
  run memory "$tasks" 2>&1 | quiet
done
echo "== main loop stalls during ten downloads ($rounds rounds)"
run stall 400 "$rounds" 2>&1 | quiet
