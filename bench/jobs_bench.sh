#!/usr/bin/env bash
# Download jobs benchmark: ten downloads at once as the program makes them
# (bench_jobs: its windows, store, pool and jobs) against ten `curl -o`
# processes side by side, 1 GiB in total, served by nginx on 127.0.0.1. Both
# sides are timed the same two ways:
#   own time:       each side's transfers alone. curl: the longest of the ten
#                   transfers as curl reports it (time_total, without its
#                   process start). Program: from Start All until every row
#                   shows "Finished" and its finish is in the store's file.
#   whole process:  from starting the process(es) to the last exit. curl: ten
#                   process starts; program: one, with the toolkit's start,
#                   its windows and its close.
# Prints both figures of both sides per round, their medians and ratios
# (program / curl), and the progress refreshes the jobs queued per download
# per second.
#   bench/jobs_bench.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR defaults to ./build-bench-jobs (configured and built in Release
# here). The copies go to BENCH_OUT_DIR (default /dev/shm when it has room).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build-bench-jobs}"
rounds="${2:-5}"
count=10
each_mib=$((1024 / count))

# One display and session for the whole run, outside every timing.
if [[ -z "${DISPLAY:-}" ]]; then
  exec "$top/scripts/with-session.sh" "$0" "$build" "$rounds"
fi

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
else
  cmake -S "$top" -B "$build" >/dev/null  # picks up changes of the targets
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
    curl -s --noproxy '*' -w '%{time_total}\n' -o "$out/curl$i.bin" "${prefix}$i.bin" >"$work/logs/curl$i.txt" & pids+=($!)
  done
  wait "${pids[@]}"
  t1=$(now)
  for i in $(seq 0 $((count - 1))); do
    [[ $(stat -c %s "$out/curl$i.bin") -eq $each_bytes ]] || { echo "curl: short file $i" >&2; exit 1; }
  done
  local longest
  longest=$(cat "$work/logs/curl"*.txt | sort -g | tail -n 1)
  curl_own=$(calc "$total_mib / $longest")
  curl_whole=$(calc "$total_mib / ($t1 - $t0)")
}
run_ours() {
  rm -f "$out/"*
  local t0 t1
  t0=$(now)
  "$bench" "$prefix" "$count" "$out" >"$work/logs/jobs.txt" 2>"$work/logs/trace.txt" ||
    { echo "bench_jobs failed:" >&2; cat "$work/logs/jobs.txt" >&2; exit 1; }
  t1=$(now)
  for i in $(seq 0 $((count - 1))); do
    cmp -s "$work/www/source.bin" "$out/job$i.bin" || { echo "job $i: file differs" >&2; exit 1; }
  done
  local own
  own=$(awk '/^own/ { print $2 }' "$work/logs/jobs.txt")
  ours_own=$(calc "$total_mib / $own")
  ours_whole=$(calc "$total_mib / ($t1 - $t0)")
  refresh_line=$(grep '^own' "$work/logs/jobs.txt" | sed 's/.*second: //')
}

echo "load before: $(uptime | sed 's/.*load average: //')"
# Warm the page cache of the source file once.
curl -s --noproxy '*' -o /dev/null "${prefix}0.bin"
all_curl_own=(); all_curl_whole=(); all_ours_own=(); all_ours_whole=()
for round in $(seq "$rounds"); do
  if (( round % 2 )); then run_curl; run_ours; else run_ours; run_curl; fi
  all_curl_own+=("$curl_own"); all_curl_whole+=("$curl_whole")
  all_ours_own+=("$ours_own"); all_ours_whole+=("$ours_whole")
  printf 'round %d: own time: curl %7.1f MiB/s, program %7.1f MiB/s; whole process: curl %7.1f MiB/s, program %7.1f MiB/s; refreshes per download per s: %s\n' \
    "$round" "$curl_own" "$ours_own" "$curl_whole" "$ours_whole" "$refresh_line"
done
mco=$(median "${all_curl_own[@]}"); moo=$(median "${all_ours_own[@]}")
mcw=$(median "${all_curl_whole[@]}"); mow=$(median "${all_ours_whole[@]}")
printf 'median of %d, own time:      10 x curl -o %s MiB/s, program %s MiB/s, ratio %.3f\n' "$rounds" "$mco" "$moo" "$(calc "$moo / $mco")"
printf 'median of %d, whole process: 10 x curl -o %s MiB/s, program %s MiB/s, ratio %.3f\n' "$rounds" "$mcw" "$mow" "$(calc "$mow / $mcw")"
echo "load after:  $(uptime | sed 's/.*load average: //')"
echo "last round, per download:"
grep '^download' "$work/logs/jobs.txt"
