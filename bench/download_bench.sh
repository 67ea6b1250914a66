#!/usr/bin/env bash
# Download benchmark: VazaCurl::DownloadVideo against `curl -o` for the same
# 1 GiB file served by nginx on 127.0.0.1. Prints both throughputs and their
# ratio (ours / curl).
#   bench/download_bench.sh [BUILD_DIR] [ROUNDS] [--hook]
# --hook gives DownloadVideo a progress hook that only counts its calls, as the
# program always passes one.
# BUILD_DIR defaults to ./build-bench (configured and built in Release here).
# The downloaded copies go to BENCH_OUT_DIR (default /dev/shm when it has room,
# so that the disk's write-back does not swamp the transfer being measured).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build-bench}"
rounds="${2:-7}"
hook="${3:-}"
size_mib=1024

if [[ ! -x "$build/bench/bench_download" ]]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target bench_download >/dev/null
bench="$build/bench/bench_download"

source "$top/bench/loopback_nginx.sh"
make_out_dir "$size_mib"
head -c $((size_mib * 1024 * 1024)) /dev/urandom >"$work/www/video.bin"
start_nginx 1 64 video.bin
url="http://127.0.0.1:$port/video.bin"

run_curl() {
  rm -f "$out/"*
  local t0 t1
  t0=$(now); curl -s --noproxy '*' -o "$out/curl.bin" "$url"; t1=$(now)
  [[ $(stat -c %s "$out/curl.bin") -eq $((size_mib * 1024 * 1024)) ]] || { echo "curl: short file" >&2; exit 1; }
  curl_mibs=$(calc "$size_mib / ($t1 - $t0)")
}
run_ours() {
  rm -f "$out/"*
  local t0 t1
  t0=$(now); "$bench" "$url" "$out/ours.bin" $hook >/dev/null 2>"$work/logs/trace.txt"; t1=$(now)
  cmp -s "$work/www/video.bin" "$out/ours.bin" || { echo "DownloadVideo: file differs" >&2; exit 1; }
  ours_mibs=$(calc "$size_mib / ($t1 - $t0)")
}

# Warm the page cache of the source file once.
curl -s --noproxy '*' -o /dev/null "$url"
all_curl=()
all_ours=()
for round in $(seq "$rounds"); do
  # Alternate which one goes first so that neither always meets a colder cache.
  if (( round % 2 )); then run_curl; run_ours; else run_ours; run_curl; fi
  all_curl+=("$curl_mibs")
  all_ours+=("$ours_mibs")
  printf 'round %d: curl -o %8.1f MiB/s   DownloadVideo %8.1f MiB/s\n' "$round" "$curl_mibs" "$ours_mibs"
done
mc=$(median "${all_curl[@]}"); mo=$(median "${all_ours[@]}")
bc_=$(best "${all_curl[@]}"); bo=$(best "${all_ours[@]}")
printf 'median of %d: curl -o %s MiB/s, DownloadVideo %s MiB/s, ratio %.3f\n' "$rounds" "$mc" "$mo" "$(calc "$mo / $mc")"
printf 'best of %d:   curl -o %s MiB/s, DownloadVideo %s MiB/s, ratio %.3f\n' "$rounds" "$bc_" "$bo" "$(calc "$bo / $bc_")"
