// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/VTExportSettings.h"

// What the program was asked to do on its command line.
struct VTCommandRequest {
    enum class Action {
        Window,  // everything else: the main window reads its own switches and document
        Help,
        Version,
        Render,       // --render PATCH.vtx OUT.wav [options]
        Play,         // --play PATCH.vtx [options]: live, headless
        ListDevices,  // --list-devices
        Error         // `error` says what is wrong
    };

    Action action = Action::Window;
    std::vector<std::string> windowArguments;
    std::string patch;
    std::string output;
    // The export dialog's defaults: pattern mode, no pre-roll, one bar.
    VTExportSettings settings;
    // --play: seconds to play (none: until Ctrl+C), the devices for this run only (empty: the
    // stored ones), and whether the transport runs.
    std::optional<double> playSeconds;
    std::string outputDevice;
    std::string inputDevice;
    bool runClock = true;
    // --play's MIDI inputs for this run only (empty: the stored ones): every --midi-in device
    // feeds the controllers, --sync-in names the device the clock chase follows.
    std::vector<std::string> midiInputs;
    std::string syncInput;
    // --play's JACK client: its name (the MIDI ports' client is this name and " MIDI") and
    // whether its ports are connected to the system's.
    std::string jackName = "Vantrel";
    bool autoconnect = true;
    // --threads N of --render and --play: the threads that process the patch (none given: the
    // render takes the default, the player the stored setting).
    std::optional<int> threads;
    // --seed N of --render: the seed of every generator that otherwise seeds from the clock.
    std::optional<std::uint32_t> seed;
    // --midi SONG.mid of --render: the Standard MIDI File played into the patch, and whether
    // --length was given (without it the render lasts as long as the song).
    std::string midiFile;
    bool lengthGiven = false;
    std::string error;
};

// Parses the arguments after the program name. Options of the render take their value as the
// next argument or after "=" ("--mode timed", "--mode=timed"). Numbers are read with a point
// whatever the locale says, within the export dialog's ranges.
class VTCommandLine {
public:
    static constexpr const char* kErrorCaption = "Vantrel Command Line Error";
    // The output file of --render that names standard output.
    static constexpr const char* kStandardOutput = "-";

    static VTCommandRequest parse(const std::vector<std::string>& arguments);
    static VTCommandRequest parse(int argc, const char* const* argv);
    static std::string usage(const std::string& program);
    // The client of the MIDI ports: the JACK client's name followed by " MIDI", so that the
    // two never take each other's name.
    static constexpr const char* kMidiClientSuffix = " MIDI";
    static std::string midiClientName(const std::string& jackName);
    // "Vantrel 0.8.0": what --version prints.
    static std::string versionText();

private:
    class Parser;
};
