#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the four workload patches that bench/export/WorkloadBench.cpp builds in code and
scripts/compare-peers.sh renders with this program and its peers:

  sines.vtx       256 TestGen sines at 55 + 17 i Hz, each at 0.96/256, summed into SoundOut
  delays.vtx      64 chains TestGen -> SDelay (200 ms and 300 ms, feedback 0.3) -> SoundOut
  reverbs.vtx     32 NastyReverbs fed by one TestGen
  equalisers.vtx  32 SParaEQs with both inlets from one TestGen

Usage: make-workloads.py [DIR]   (default: the folder of this script)
"""
import os
import sys

EMPTY_CONTROLLERS = "{ " + ", ".join(["{  }"] * 20) + " }"


def contraption(kind, name, values, x, y):
    return "\t%s\t%s\t{ %s }\t%s{ }{ %d %d F Z Z 0 0 Z Z Z Z  }\t" % (
        kind, name, ", ".join(str(v) for v in values), EMPTY_CONTROLLERS, x, y)


def document(contraptions, connections):
    lines = [".vtx 0.6", "tempo:", "\t120", "splitter:", "\t740", "visual1:", "\t740", "\t1",
             "\t1", "contraptions:"]
    lines += contraptions
    lines.append("connections:")
    lines += ["\t%s\t%d\t%s\t%d" % c for c in connections]
    lines += ["controllers:", "end"]
    return "\n".join(lines) + "\n"


SOUND_OUT = contraption("SoundOut", "SoundOut", ['""', 0, 0, 0, 300], 900, 40)


def sines():
    parts, wires = [SOUND_OUT], []
    for i in range(256):
        name = "TestGen_%d" % (i + 1)
        parts.append(contraption("TestGen", name, [repr(0.96 / 256), 55 + 17 * i, 1],
                                 40, 40 + 20 * i))
        wires.append((name, 0, "SoundOut", 0))
    return document(parts, wires)


def delays():
    parts, wires = [SOUND_OUT], []
    for i in range(64):
        gen, delay = "TestGen_%d" % (i + 1), "SDelay_%d" % (i + 1)
        parts.append(contraption("TestGen", gen, [repr(0.96 / 64), 55 + 17 * i, 1], 40, 40 + 40 * i))
        parts.append(contraption("SDelay", delay, [0, 200, 300, 0.3, 0.5], 400, 40 + 40 * i))
        wires += [(gen, 0, delay, 0), (delay, 0, "SoundOut", 0), (delay, 1, "SoundOut", 1)]
    return document(parts, wires)


def fed_by_one(kind, values, inlets):
    parts = [SOUND_OUT, contraption("TestGen", "TestGen_1", [repr(0.5 / 32), 440, 1], 40, 40)]
    wires = []
    for i in range(32):
        name = "%s_%d" % (kind, i + 1)
        parts.append(contraption(kind, name, values, 400, 40 + 40 * i))
        wires += [("TestGen_1", 0, name, k) for k in range(inlets)]
        wires += [(name, 0, "SoundOut", 0), (name, 1, "SoundOut", 1)]
    return document(parts, wires)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    docs = {
        "sines.vtx": sines(),
        "delays.vtx": delays(),
        "reverbs.vtx": fed_by_one("NastyReverb", [1.0, 0.5], 1),
        "equalisers.vtx": fed_by_one("SParaEQ", [10000, -6, 1000, 20, 3, 500, 20, -3, 100, 3], 2),
    }
    for name, text in docs.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
