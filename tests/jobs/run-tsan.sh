#!/usr/bin/env bash
# ThreadSanitizer pass over the job tests and the task window's command tests
# (pause, resume, delete, clear and move while downloads run): builds them
# alone in a build folder of type Tsan and runs them; any report fails the run
# (exit code 66).
#   tests/jobs/run-tsan.sh [BUILD_FOLDER]   (default: build-tsan)
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
dir="${1:-$top/build-tsan}"
targets=(jobs_thread_pool_test jobs_update_reply_test jobs_download_pool_test jobs_events_test
         jobs_download_progress_test jobs_update_check_test jobs_link_lookup_test
         jobs_download_job_test jobs_download_outcome_test toplevel_commands_test)
# The suites of those programs (ctest knows every program's tests, built or
# not): first those without the toolkit's detached threads, then the two that
# start them, which need one more suppression (see tsan-task-threads.supp).
suites='^(ThreadPool|DownloadPoolTest|JobEvents|WriteToBuffer|Versions/CompareVersionTest|Replies/GetVersionNoTest|DownloadProgressTest|DownloadJobTest|DownloadJobOutcome|TaskCommands)\.'
threaded_suites='^(UpdateCheckTest|LinkLookupTest)\.'

cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Tsan -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"

run() {  # suppression file, suite pattern
  # Without address-space randomisation: newer kernels randomise more than
  # ThreadSanitizer's memory layout allows.
  TSAN_OPTIONS="suppressions=$1 exitcode=66 second_deadlock_stack=1" \
    setarch "$(uname -m)" -R "$top/scripts/with-session.sh" \
    ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -R "$2"
}
run "$top/tests/jobs/tsan.supp" "$suites"
both="$(mktemp)"
trap 'rm -f "$both"' EXIT
cat "$top/tests/jobs/tsan.supp" "$top/tests/jobs/tsan-task-threads.supp" >"$both"
run "$both" "$threaded_suites"
