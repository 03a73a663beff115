#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Renders the four workloads of bench/workloads/ off-line with this program (1 and 2 threads),
with Pure Data (pd -nogui -batch, a patch written here) and with SuperCollider's server
(scsynth NRT, a binary OSC score and synth definitions written here), in interleaved runs, and
prints the median times and the ratios. Run through scripts/compare-peers.sh.

The peers' patches do the same work in their own terms: the same sines, stereo delays of 200
and 300 ms with feedback 0.3, a reverb of four combs and two all-pass stages per channel, and
four biquad sections behind a DC blocker per channel. Pd runs without real-time priority
(-nrt), as the others do, so that the wall-clock times compare.
"""
import math
import os
import resource
import statistics
import struct
import subprocess
import sys
import tempfile
import time

WORKLOADS = ["sines", "delays", "reverbs", "equalisers"]
RATE = 44100


# --- Pure Data ---------------------------------------------------------------------------------

class PdPatch:
    def __init__(self):
        self.lines = ["#N canvas 0 0 800 600 12;"]
        self.count = 0

    def obj(self, text, kind="obj"):
        self.lines.append("#X %s 10 10 %s;" % (kind, text))
        self.count += 1
        return self.count - 1

    def connect(self, a, outlet, b, inlet):
        self.lines.append("#X connect %d %d %d %d;" % (a, outlet, b, inlet))

    def text(self):
        return "\n".join(self.lines) + "\n"


def pd_recorder(p, out_file, seconds):
    """writesf~ 2 that records `seconds` from the start, then Pd quits."""
    writer = p.obj("writesf~ 2")
    start = p.obj("loadbang")
    order = p.obj("t b b b")
    dsp = p.obj("\\; pd dsp 1", "msg")
    open_msg = p.obj("open -bytes 2 %s \\, start" % out_file, "msg")
    wait = p.obj("del %d" % int(seconds * 1000))
    finish = p.obj("t b b")
    stop = p.obj("stop", "msg")
    quit_msg = p.obj("\\; pd quit", "msg")
    p.connect(start, 0, order, 0)
    p.connect(order, 2, dsp, 0)
    p.connect(order, 1, open_msg, 0)
    p.connect(open_msg, 0, writer, 0)
    p.connect(order, 0, wait, 0)
    p.connect(wait, 0, finish, 0)
    p.connect(finish, 1, stop, 0)
    p.connect(stop, 0, writer, 0)
    p.connect(finish, 0, quit_msg, 0)
    return writer


def pd_sine(p, hz, amp):
    osc = p.obj("osc~ %g" % hz)
    gain = p.obj("*~ %r" % amp)
    p.connect(osc, 0, gain, 0)
    return gain


def pd_feedback_delay(p, name, source, ms, feedback, length_ms):
    """A delay line whose output is fed back into its input; returns its output."""
    total = p.obj("+~")
    write = p.obj("delwrite~ %s %g" % (name, length_ms))
    read = p.obj("delread~ %s %g" % (name, ms))
    back = p.obj("*~ %r" % feedback)
    p.connect(source, 0, total, 0)
    p.connect(total, 0, write, 0)
    p.connect(read, 0, back, 0)
    p.connect(back, 0, total, 1)
    return read


def pd_allpass(p, name, source, ms, g):
    w = p.obj("+~")
    write = p.obj("delwrite~ %s %g" % (name, ms + 5))
    read = p.obj("delread~ %s %g" % (name, ms))
    back = p.obj("*~ %r" % g)
    forward = p.obj("*~ %r" % -g)
    out = p.obj("+~")
    p.connect(source, 0, w, 0)
    p.connect(read, 0, back, 0)
    p.connect(back, 0, w, 1)
    p.connect(w, 0, write, 0)
    p.connect(w, 0, forward, 0)
    p.connect(forward, 0, out, 0)
    p.connect(read, 0, out, 1)
    return out


def biquads(sections_hz):
    """Peaking and shelving coefficients (b0 b1 b2 a1 a2, a0 = 1) for the four bands."""
    out = []
    for kind, f, gain_db in sections_hz:
        a = 10 ** (gain_db / 40.0)
        w = 2 * math.pi * f / RATE
        cw, sw = math.cos(w), math.sin(w)
        alpha = sw / 2 * math.sqrt(2)
        if kind == "peak":
            b = [1 + alpha * a, -2 * cw, 1 - alpha * a]
            d = [1 + alpha / a, -2 * cw, 1 - alpha / a]
        else:
            s = 1 if kind == "low" else -1
            r = 2 * math.sqrt(a) * alpha
            b = [a * ((a + 1) - s * (a - 1) * cw + r), s * 2 * a * ((a - 1) - s * (a + 1) * cw),
                 a * ((a + 1) - s * (a - 1) * cw - r)]
            d = [(a + 1) + s * (a - 1) * cw + r, -s * 2 * ((a - 1) + s * (a + 1) * cw),
                 (a + 1) + s * (a - 1) * cw - r]
        out.append([b[0] / d[0], b[1] / d[0], b[2] / d[0], d[1] / d[0], d[2] / d[0]])
    return out


EQ_BANDS = biquads([("high", 10000, -6), ("peak", 1000, 3), ("peak", 500, -3), ("low", 100, 3)])
COMBS_MS = [29.7, 37.1, 41.1, 43.7]
ALLPASS_MS = [[5.0, 1.7], [5.3, 1.9]]


def pd_workload(name, out_file, seconds):
    p = PdPatch()
    writer = pd_recorder(p, out_file, seconds)
    if name == "sines":
        for i in range(256):
            p.connect(pd_sine(p, 55 + 17 * i, 0.96 / 256), 0, writer, 0)
    elif name == "delays":
        for i in range(64):
            src = pd_sine(p, 55 + 17 * i, 0.96 / 64)
            dry = p.obj("*~ 0.5")
            p.connect(src, 0, dry, 0)
            for ch, ms in enumerate([200, 300]):
                wet = p.obj("*~ 0.5")
                p.connect(pd_feedback_delay(p, "d%d_%d" % (i, ch), src, ms, 0.3, ms), 0, wet, 0)
                p.connect(wet, 0, writer, ch)
                p.connect(dry, 0, writer, ch)
    elif name == "reverbs":
        src = pd_sine(p, 440, 0.5 / 32)
        for i in range(32):
            combs = p.obj("+~")
            for k, ms in enumerate(COMBS_MS):
                read = pd_feedback_delay(p, "c%d_%d" % (i, k), src, ms, 0.84, ms + 5)
                p.connect(read, 0, combs, 0)
            for ch in range(2):
                x = combs
                for k, ms in enumerate(ALLPASS_MS[ch]):
                    x = pd_allpass(p, "a%d_%d_%d" % (i, ch, k), x, ms, 0.7)
                p.connect(x, 0, writer, ch)
    else:
        src = pd_sine(p, 440, 0.5 / 32)
        for i in range(32):
            for ch in range(2):
                x = p.obj("hip~ 5")
                p.connect(src, 0, x, 0)
                for b0, b1, b2, a1, a2 in EQ_BANDS:
                    # biquad~: feedback first (negated), then the feed-forward terms.
                    q = p.obj("biquad~ %r %r %r %r %r" % (-a1, -a2, b0, b1, b2))
                    p.connect(x, 0, q, 0)
                    x = q
                p.connect(x, 0, writer, ch)
    return p.text()


# --- SuperCollider server ----------------------------------------------------------------------

def pstring(s):
    b = s.encode()
    return struct.pack(">B", len(b)) + b


class SynthDef:
    """A synth definition in the server's binary form (version 2), built UGen by UGen."""

    def __init__(self, name, params=()):
        self.name = name
        self.constants = []
        self.params = list(params)
        self.ugens = []
        if self.params:
            self.ugens.append(("Control", 1, [], len(self.params), 0))

    def const(self, value):
        value = float(value)
        if value not in self.constants:
            self.constants.append(value)
        return (-1, self.constants.index(value))

    def param(self, name):
        return (0, [p for p, _ in self.params].index(name))

    def ugen(self, cls, rate, inputs, outputs=1, special=0):
        ins = [i if isinstance(i, tuple) else self.const(i) for i in inputs]
        self.ugens.append((cls, rate, ins, outputs, special))
        return (len(self.ugens) - 1, 0)

    def out(self, u, k):
        return (u[0], k)

    def mul(self, a, b):
        return self.ugen("BinaryOpUGen", 2, [a, b], special=2)

    def add(self, a, b):
        return self.ugen("BinaryOpUGen", 2, [a, b], special=0)

    def binary(self):
        d = pstring(self.name)
        d += struct.pack(">i", len(self.constants))
        d += b"".join(struct.pack(">f", c) for c in self.constants)
        d += struct.pack(">i", len(self.params))
        d += b"".join(struct.pack(">f", v) for _, v in self.params)
        d += struct.pack(">i", len(self.params))
        d += b"".join(pstring(n) + struct.pack(">i", k) for k, (n, _) in enumerate(self.params))
        d += struct.pack(">i", len(self.ugens))
        for cls, rate, ins, outputs, special in self.ugens:
            d += pstring(cls) + struct.pack(">biih", rate, len(ins), outputs, special)
            d += b"".join(struct.pack(">ii", u, k) for u, k in ins)
            d += struct.pack(">b", rate) * outputs
        d += struct.pack(">h", 0)
        return d


def sc_defs():
    defs = []
    sine = SynthDef("vt_sine", [("freq", 440.0), ("amp", 0.1), ("bus", 0.0)])
    s = sine.mul(sine.ugen("SinOsc", 2, [sine.param("freq"), 0]), sine.param("amp"))
    sine.ugen("Out", 2, [sine.param("bus"), s], outputs=0)
    defs.append(sine)

    delay = SynthDef("vt_delay", [("freq", 440.0), ("amp", 0.1)])
    s = delay.mul(delay.ugen("SinOsc", 2, [delay.param("freq"), 0]), delay.param("amp"))
    dry = delay.mul(s, 0.5)
    sides = []
    for seconds in (0.2, 0.3):
        decay = seconds * math.log(0.001) / math.log(0.3)
        comb = delay.ugen("CombN", 2, [s, seconds, seconds, decay])
        sides.append(delay.add(delay.mul(comb, 0.5), dry))
    delay.ugen("Out", 2, [0] + sides, outputs=0)
    defs.append(delay)

    reverb = SynthDef("vt_reverb")
    x = reverb.ugen("In", 2, [16])
    combs = None
    for ms in COMBS_MS:
        decay = ms / 1000 * math.log(0.001) / math.log(0.84)
        c = reverb.ugen("CombN", 2, [x, (ms + 5) / 1000, ms / 1000, decay])
        combs = c if combs is None else reverb.add(combs, c)
    sides = []
    for ch in range(2):
        y = combs
        for ms in ALLPASS_MS[ch]:
            decay = ms / 1000 * math.log(0.001) / math.log(0.7)
            y = reverb.ugen("AllpassN", 2, [y, (ms + 5) / 1000, ms / 1000, decay])
        sides.append(y)
    reverb.ugen("Out", 2, [0] + sides, outputs=0)
    defs.append(reverb)

    eq = SynthDef("vt_eq")
    x = eq.ugen("In", 2, [16])
    sides = []
    for ch in range(2):
        y = eq.ugen("LeakDC", 2, [x, 0.9993])
        for b0, b1, b2, a1, a2 in EQ_BANDS:
            y = eq.ugen("SOS", 2, [y, b0, b1, b2, -a1, -a2])
        sides.append(y)
    eq.ugen("Out", 2, [0] + sides, outputs=0)
    defs.append(eq)

    blob = b"SCgf" + struct.pack(">ih", 2, len(defs)) + b"".join(d.binary() for d in defs)
    return blob


def osc_string(s):
    b = s.encode() + b"\0"
    return b + b"\0" * (-len(b) % 4)


def osc_message(address, *args):
    tags, data = ",", b""
    for a in args:
        if isinstance(a, bytes):
            tags += "b"
            data += struct.pack(">i", len(a)) + a + b"\0" * (-len(a) % 4)
        elif isinstance(a, int):
            tags += "i"
            data += struct.pack(">i", a)
        elif isinstance(a, float):
            tags += "f"
            data += struct.pack(">f", a)
        else:
            tags += "s"
            data += osc_string(a)
    return osc_string(address) + osc_string(tags) + data


def osc_bundle(seconds, messages):
    b = osc_string("#bundle") + struct.pack(">Q", int(seconds * (1 << 32)))
    for m in messages:
        b += struct.pack(">i", len(m)) + m
    return struct.pack(">i", len(b)) + b


def sc_score(name, seconds):
    node = [1000]

    def new(synth, *controls):
        node[0] += 1
        return osc_message("/s_new", synth, node[0], 1, 0, *controls)

    msgs = [osc_message("/d_recv", sc_defs())]
    start = []
    if name == "sines":
        for i in range(256):
            start.append(new("vt_sine", "freq", float(55 + 17 * i), "amp", 0.96 / 256))
    elif name == "delays":
        for i in range(64):
            start.append(new("vt_delay", "freq", float(55 + 17 * i), "amp", 0.96 / 64))
    else:
        start.append(new("vt_sine", "freq", 440.0, "amp", 0.5 / 32, "bus", 16.0))
        for _ in range(32):
            start.append(new("vt_reverb" if name == "reverbs" else "vt_eq"))
    return (osc_bundle(0.0, msgs) + osc_bundle(0.0, start) +
            osc_bundle(seconds, [osc_message("/c_set", 0, 0.0)]))


# --- running -----------------------------------------------------------------------------------

def cpu_of_children():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(command):
    """Wall-clock seconds and processor seconds (all threads) of one run."""
    cpu = cpu_of_children()
    started = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - started
    if result.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (result.returncode, " ".join(command),
                                          result.stderr.decode(errors="replace")[-2000:]))
    return elapsed, cpu_of_children() - cpu


def main():
    program, workloads_dir = sys.argv[1], sys.argv[2]
    seconds = float(os.environ.get("COMPARE_SECONDS", "60"))
    runs = int(os.environ.get("COMPARE_RUNS", "3"))
    work = tempfile.mkdtemp(prefix="vantrel-peers-")
    commands = {}
    for w in WORKLOADS:
        pd_file = os.path.join(work, w + ".pd")
        with open(pd_file, "w") as f:
            f.write(pd_workload(w, os.path.join(work, w + "-pd.wav"), seconds))
        score = os.path.join(work, w + ".osc")
        with open(score, "wb") as f:
            f.write(sc_score(w, seconds))
        vtx = os.path.join(workloads_dir, w + ".vtx")
        out = os.path.join(work, w + "-vantrel.wav")
        render = [program, "--render", vtx, out, "--mode", "timed", "--length", str(seconds)]
        commands[w] = {
            "vantrel 1": render + ["--threads", "1"],
            "vantrel 2": render + ["--threads", "2"],
            "pd": ["pd", "-nogui", "-noaudio", "-nrt", "-batch", "-r", str(RATE), "-open", pd_file],
            "scsynth": ["scsynth", "-N", score, "_", os.path.join(work, w + "-sc.wav"),
                        str(RATE), "WAV", "int16", "-o", "2", "-i", "0", "-m", "262144"],
        }
    times = {w: {k: [] for k in commands[w]} for w in WORKLOADS}
    for run in range(runs):
        for w in WORKLOADS:
            for k, command in commands[w].items():
                times[w][k].append(timed(command))
        print("run %d of %d done" % (run + 1, runs), file=sys.stderr)

    # Wall-clock time is what a user waits; on a machine busy with other work the processor
    # time of the one-thread runs tells more.
    for column, label in ((0, "wall-clock"), (1, "processor (all threads)")):
        print("%.0f s of audio, median of %d interleaved runs, %s seconds:" % (seconds, runs,
                                                                              label))
        print("%-11s %9s %9s %9s %9s   %-22s %-22s" % (
            "workload", "vantrel1", "vantrel2", "pd", "scsynth", "1 thread / best peer",
            "2 threads / best peer"))
        for w in WORKLOADS:
            m = {k: statistics.median(t[column] for t in v) for k, v in times[w].items()}
            best = min(m["pd"], m["scsynth"])
            print("%-11s %9.3f %9.3f %9.3f %9.3f   %-22.2f %-22.2f" % (
                w, m["vantrel 1"], m["vantrel 2"], m["pd"], m["scsynth"], m["vantrel 1"] / best,
                m["vantrel 2"] / best))
        print()


if __name__ == "__main__":
    main()
