#!/usr/bin/env bash
# ThreadSanitizer pass over the job tests: builds them alone in a build folder
# of type Tsan and runs them; any report fails the run (exit code 66).
#   tests/jobs/run-tsan.sh [BUILD_FOLDER]   (default: build-tsan)
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
dir="${1:-$top/build-tsan}"
targets=(jobs_thread_pool_test jobs_update_reply_test jobs_download_pool_test jobs_events_test
         jobs_download_progress_test jobs_update_check_test jobs_link_lookup_test
         jobs_download_job_test)
# The suites of those programs (ctest knows every program's tests, built or not).
suites='^(ThreadPool|DownloadPoolTest|JobEvents|WriteToBuffer|Versions/CompareVersionTest|Replies/GetVersionNoTest|DownloadProgressTest|UpdateCheckTest|LinkLookupTest|DownloadJobTest)\.'

cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Tsan -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"
export TSAN_OPTIONS="suppressions=$top/tests/jobs/tsan.supp exitcode=66 second_deadlock_stack=1"
# Without address-space randomisation: newer kernels randomise more than
# ThreadSanitizer's memory layout allows.
setarch "$(uname -m)" -R "$top/scripts/with-session.sh" \
  ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -R "$suites"
