// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/KDGraphRate.h"

// Where a block is played on the frame clock of a device that counts frames (JACK's frame
// time), for what must keep its place to the frame: a MIDI event read in the same cycle at
// server frame e is played at e + reach, in the block made while e's period ran, so every
// event waits the same `reach` frames. Known only while the device runs at the graph's rate
// (at another one, the converters stand between the frame clocks).
struct KDBlockFrame {
    bool known = false;
    // The device frame the block's first frame is played at (wrapping as the device's does).
    std::uint32_t first = 0;
    // The most frames a block made in a period reaches past that period's end: the frames the
    // program's output FIFO may hold, none when the period is a multiple of the block.
    std::uint32_t reach = 0;
};

// What a device that calls the program (a JACK server) asks of it: one block of the graph.
class KDCycleClient {
public:
    static constexpr int kBlockFrames = 256;
    static constexpr int kRate = KDGraphRate;

    virtual ~KDCycleClient() = default;
    // Runs on the device's own real-time thread: must not allocate, block or do I/O beyond the
    // signal context's lock. `in` holds kBlockFrames interleaved frames of the input channels
    // (null without inputs), `out` receives as many of the output channels; both at 44100 Hz.
    // playTime: when the block's first frame will sound, on the stream clock's millisecond scale;
    // frame: where it will sound on the device's frame clock, when the device tells.
    virtual void RunBlock(const float* in, float* out, std::uint32_t playTime,
                          const KDBlockFrame& frame) noexcept = 0;
};

// A device that runs the program's cycle in its own callback, at its own period and rate, rather
// than playing queued buffers. Opened by its backend, running until Close.
class KDCycleDevice {
public:
    virtual ~KDCycleDevice() = default;

    // Ends the callbacks; no RunBlock follows. Safe to call twice.
    virtual void Close() = 0;
    // True once the device cannot go on (its server went away); FailureText says why.
    virtual bool Failed() const = 0;
    virtual std::string FailureText() const = 0;

    virtual int SampleRate() const = 0;
    virtual int PeriodFrames() const = 0;
    // From a block being made to its first frame sounding: the server's own output latency, the
    // frames waiting in the program's queue and the rate converter's delay.
    virtual double OutputLatencyMs() const = 0;
    // From a frame reaching the server's capture to the block that reads it: the server's own
    // capture latency and what the program holds before the graph. 0 without inputs.
    virtual double InputLatencyMs() const = 0;
    // The server's xruns since the device opened.
    virtual int Xruns() const = 0;
    // The program's own callbacks that took longer than a period.
    virtual int LateCallbacks() const = 0;
    // The share of the last period that the callback used (1.0 = all of it).
    virtual double Load() const = 0;
};
