#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the four workloads of bench/workloads/ (60 s each) with this program on 1 and 2
# threads, with Pure Data (pd -nogui -batch) and with SuperCollider's server (scsynth, NRT), in
# interleaved runs, and prints the median times and this program's ratio to the faster peer.
#
#   scripts/compare-peers.sh                 # 3 runs of 60 s
#   COMPARE_RUNS=5 COMPARE_SECONDS=30 scripts/compare-peers.sh
#
# The peers come from Debian (puredata-core, supercollider-server) and are installed here when
# missing; the program is built (release) when it is not there yet.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v pd >/dev/null || ! command -v scsynth >/dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
        puredata-core supercollider-server
fi

program=build/release/src/app/vantrel
if [ ! -x "$program" ]; then
    cmake --preset release
    cmake --build --preset release --target vantrel
fi

exec python3 scripts/compare_peers.py "$program" bench/workloads
