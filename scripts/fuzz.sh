#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fuzz.sh [--time SECONDS | --runs N] [--fork JOBS] [TARGET...]
# Runs each fuzz target (all of them by default: document_reader, document_process,
# property_text, controller_text, clipboard_text, wave_file, midi_bytes, midi_file) for the
# given time (30 seconds by default) or number of inputs, starting from its seed corpus in
# fuzz/corpus.
# --fork runs each target as that many libFuzzer jobs sharing one corpus (-fork), the inputs
# counted over all of them.
# The fuzz preset must have been built (scripts/build.sh fuzz). New inputs and crash artefacts
# go to a temporary folder, which is kept and named when a target fails. The exit status is 0
# only when no target crashed, leaked, hung or ran out of memory.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=(-max_total_time=30)
fork=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) limit=(-max_total_time="$2"); shift 2 ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
    --fork) fork=(-fork="$2"); shift 2 ;;
    *) break ;;
  esac
done
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(document_reader document_process property_text
                                     controller_text clipboard_text wave_file midi_bytes
                                     midi_file)

# The seed folder and the longest input worth trying, per target.
seeds_of() {
  case "$1" in
    document_reader|document_process) seeds=documents max_len=2048 ;;
    property_text) seeds=property max_len=1024 ;;
    controller_text) seeds=controller max_len=1024 ;;
    clipboard_text) seeds=clipboard max_len=2048 ;;
    wave_file) seeds=wave max_len=2048 ;;
    midi_bytes) seeds=midi max_len=1024 ;;
    midi_file) seeds=midifile max_len=1024 ;;
    *) echo "unknown target: $1" >&2; exit 2 ;;
  esac
}
for t in "${targets[@]}"; do seeds_of "$t"; done

# Absolute paths: the targets work in a scratch folder of their own.
bin="$PWD/build/fuzz/fuzz"
seed_root="$PWD/fuzz/corpus"
work="$(mktemp -d "${TMPDIR:-/tmp}/vantrel-fuzz.XXXXXX")"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
passed=0
failed=0
for t in "${targets[@]}"; do
  seeds_of "$t"
  mkdir -p "$work/$t/corpus"
  log="$work/$t/log"
  start=$(date +%s)
  if "$bin/fuzz_$t" "$work/$t/corpus" "$seed_root/$seeds" "${limit[@]}" "${fork[@]}" -max_len="$max_len" \
       -timeout=25 -print_final_stats=1 -artifact_prefix="$work/$t/" >"$log" 2>&1; then
    result=ok
    passed=$((passed + 1))
  else
    result="FAILED (see $log)"
    failed=$((failed + 1))
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  # A forked run sums its jobs' inputs on its own status lines: "#N: cov: ...".
  [ ${#fork[@]} -eq 0 ] || runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -1)
  echo "fuzz_$t: ${runs:-?} inputs in $(( $(date +%s) - start )) s: $result"
  if [ "$result" != ok ]; then grep -m1 -A12 -E "ERROR|finding|runtime error" "$log" || tail -20 "$log"; fi
done
if [ "$failed" -eq 0 ]; then rm -rf "$work"; else echo "inputs and artefacts kept in $work"; fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
