#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the tests need (install-deps.sh test), then builds and runs the whole test
# suite twice:
# once optimised (release) and once with AddressSanitizer and UndefinedBehaviorSanitizer;
# then the suites whose code runs on several threads (signal, audio, control, document,
# export, with the live JACK tests) under ThreadSanitizer; then builds the fuzz targets and
# runs each for 30 seconds, failing on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
export QT_QPA_PLATFORM=offscreen

# Runs one preset's suite. A few tests play through real sound servers in real time and can
# miss a deadline on a crowded machine: tests that fail are run once more, alone, and the
# suite passes only if they then pass. What failed the first time is printed last either way,
# so the end of the log says what went wrong.
run_suite() {
  local preset=$1 log
  log=$(mktemp)
  if ctest --preset "$preset" 2>&1 | tee "$log"; then
    rm -f "$log"
    return 0
  fi
  echo "== $preset: running the failed tests again, one at a time =="
  local status=0
  ctest --preset "$preset" --rerun-failed -j1 || status=$?
  echo "== $preset: what failed on the first run =="
  sed -n '/The following tests FAILED/,$p' "$log"
  rm -f "$log"
  return "$status"
}

for preset in release asan tsan; do
  echo "== $preset =="
  scripts/build.sh "$preset"
  run_suite "$preset"
done
echo "== fuzz =="
scripts/build.sh fuzz
scripts/fuzz.sh --time 30
