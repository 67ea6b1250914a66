#!/usr/bin/env bash
# Download jobs benchmark: ten downloads at once through the download pool and
# the download job (bench_jobs) against ten `curl -o` processes side by side,
# 1 GiB in total, served by nginx on 127.0.0.1. Prints the aggregate
# throughput of both per round, their medians and ratio (ours / curl), and the
# progress refreshes that the jobs queued per download per second.
#   bench/jobs_bench.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR defaults to ./build-bench-jobs (configured and built in Release
# here). The copies go to BENCH_OUT_DIR (default /dev/shm when it has room).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build-bench-jobs}"
rounds="${2:-5}"
count=10
each_mib=$((1024 / count))

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target bench_jobs >/dev/null
bench="$build/bench/bench_jobs"

source "$top/bench/loopback_nginx.sh"
make_out_dir $((count * each_mib))
head -c $((each_mib * 1024 * 1024)) /dev/urandom >"$work/www/source.bin"
for i in $(seq 0 $((count - 1))); do ln "$work/www/source.bin" "$work/www/video$i.bin"; done
# nginx's worker processes run as an unprivileged user: let them read.
chmod 755 "$work" "$work/www"
chmod 644 "$work/www/source.bin"
each_bytes=$((each_mib * 1024 * 1024))
total_mib=$((count * each_mib))

start_nginx 4 256 video0.bin
prefix="http://127.0.0.1:$port/video"

run_curl() {
  rm -f "$out/"*
  local t0 t1 pids=()
  t0=$(now)
  for i in $(seq 0 $((count - 1))); do
    curl -s --noproxy '*' -o "$out/curl$i.bin" "${prefix}$i.bin" & pids+=($!)
  done
  wait "${pids[@]}"
  t1=$(now)
  for i in $(seq 0 $((count - 1))); do
    [[ $(stat -c %s "$out/curl$i.bin") -eq $each_bytes ]] || { echo "curl: short file $i" >&2; exit 1; }
  done
  curl_mibs=$(calc "$total_mib / ($t1 - $t0)")
}
run_ours() {
  rm -f "$out/"*
  local t0 t1
  t0=$(now)
  "$top/scripts/with-session.sh" "$bench" "$prefix" "$count" "$out" >"$work/logs/jobs.txt" 2>"$work/logs/trace.txt"
  t1=$(now)
  for i in $(seq 0 $((count - 1))); do
    cmp -s "$work/www/source.bin" "$out/job$i.bin" || { echo "job $i: file differs" >&2; exit 1; }
  done
  # The program's own timing: from the first schedule to the pool's end,
  # without the toolkit's and the session's start-up.
  ours_mibs=$(awk '/^total/ { gsub(/ MiB\/s;/, "", $7); print $7 }' "$work/logs/jobs.txt")
  ours_wall_mibs=$(calc "$total_mib / ($t1 - $t0)")
  refresh_line=$(grep '^total' "$work/logs/jobs.txt" | sed 's/.*second: //')
}

# Warm the page cache of the source file once.
curl -s --noproxy '*' -o /dev/null "${prefix}0.bin"
all_curl=()
all_ours=()
for round in $(seq "$rounds"); do
  if (( round % 2 )); then run_curl; run_ours; else run_ours; run_curl; fi
  all_curl+=("$curl_mibs")
  all_ours+=("$ours_mibs")
  printf 'round %d: 10 x curl -o %8.1f MiB/s   pool + job %8.1f MiB/s (%.1f with process start)   refreshes per download per s: %s\n' \
    "$round" "$curl_mibs" "$ours_mibs" "$ours_wall_mibs" "$refresh_line"
done
mc=$(median "${all_curl[@]}"); mo=$(median "${all_ours[@]}")
printf 'median of %d: 10 x curl -o %s MiB/s, pool + job %s MiB/s, ratio %.3f\n' "$rounds" "$mc" "$mo" "$(calc "$mo / $mc")"
echo "last round, per download:"
grep '^download' "$work/logs/jobs.txt"
