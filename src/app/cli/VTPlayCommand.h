// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/VTCommandLine.h"

class KDWaveStream;
class VTRealTimeEngine;
class VTDocument;

// `vantrel --play PATCH.vtx`: opens the patch as File Open does, without a display, and plays it
// live on the stored devices (or, for this run only, on the ones named) with the transport
// running, MIDI controllers and the clock chase as in the window. It plays until Ctrl+C or the
// seconds asked for, prints one summary line and exits 0; a device that cannot be found, opened
// or kept (its server vanished) ends it with a message and exit 1. It stores no settings.
//
// `vantrel --list-devices`: one line per device, "out", "in" or "midi", a tab and the name, in
// the settings dialog's order.
class VTPlayCommand {
public:
    enum ExitStatus { kSucceeded = 0, kFailed = 1, kBadArguments = 2 };

    struct Streams {
        std::FILE* out = stdout;
        std::FILE* err = stderr;
    };

    VTPlayCommand(const VTCommandRequest& request, Streams streams);
    int run();

    static int listDevices(Streams streams);
    // The lines --list-devices prints, without their line ends.
    static std::vector<std::string> deviceLines(const KDWaveStream& stream,
                                                const std::vector<std::string>& midiDevices);
    // What a run measured: its latency from input to output, and its xruns.
    struct Measures {
        double inputLatencyMs = 0.0;  // 0 with no input open
        double outputLatencyMs = 0.0;
        // The program's own late or short cycles, or its device's underruns.
        int xruns = 0;
        // The server's xruns, any client's (JACK's); -1 where there is no server to count.
        int serverXruns = -1;
    };
    // "Played 10.0 s on "JACK" at 48000 Hz, latency 20.1 ms (input 11.4 ms, output 8.7 ms),
    // 0 xruns (the server's total: 1)"; without an input the latency is the output's alone,
    // without a server its total is left out.
    static std::string summary(double seconds, const std::string& device, int rate,
                               const Measures& measured);

private:
    bool chooseDevices(VTRealTimeEngine& engine);
    bool chooseMidi(VTRealTimeEngine& engine);
    int findMidi(const VTRealTimeEngine& engine, const std::string& name) const;
    void reportMissing(VTRealTimeEngine& engine);
    void replaceVanished(VTRealTimeEngine& engine, bool output);
    void reportStandIns(const VTDocument& document) const;
    bool choose(VTRealTimeEngine& engine, bool output, const std::string& name);
    // The output contraptions in use whose logical device is none, by name, or "".
    static std::string outputsWithoutDevice(const VTRealTimeEngine& engine);
    int play(VTRealTimeEngine& engine, VTDocument& document);
    void fail(const std::string& message) const;

    const VTCommandRequest& request_;
    Streams streams_;
    std::vector<std::string> listing_;
};
