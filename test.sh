#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
scripts/build.sh build
scripts/with-session.sh ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
# ThreadSanitizer pass over the download jobs, in its own build folder.
tests/jobs/run-tsan.sh "$PWD/build-tsan"
