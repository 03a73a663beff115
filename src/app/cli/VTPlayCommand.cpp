// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/VTPlayCommand.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/cli/VTRenderCommand.h"
#include "audio/EWaveError.h"
#include "audio/VTRealTimeEngine.h"
#include "audio/VTIOContraptionPool.h"
#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "control/VTMidiControlServer.h"
#include "control/VTMidiIn.h"
#include "control/VTNoteInputs.h"
#include "document/KDMessageDocumentDialogs.h"
#include "document/VTDocAppData.h"
#include "document/VTDocument.h"
#include "platform/VTReadOnlySettingsStore.h"
#include "platform/audio/KDAudioSystem.h"
#include "platform/audio/KDJackBackend.h"
#include "platform/midi/KDRtMidiDriver.h"
#include "platform/qt/VTIniSettingsStore.h"
#include "signal/SGConstants.h"

namespace {

// Written by the signal handler and read by the play loop on each pass, so a Ctrl+C is seen within
// one 20 ms sleep; atomic because the handler and the loop touch it from different contexts.
std::atomic<bool> stopRequested{false};

// The handler only raises the flag; all stopping, teardown and the summary happen back in the play
// loop.
extern "C" void requestStop(int) { stopRequested.store(true); }

// Ctrl+C (and a polite kill) end the run the ordinary way, with the summary.
void catchStopSignals() {
    // Clears any stop raised before, so that the loop starts afresh rather than ending on its
    // first check.
    stopRequested.store(false);
    // Zero-initialised, so no flags are set; the empty mask below means no other signal is blocked
    // while the handler runs.
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Indents each device line by two spaces and ends it with a newline, so a listing reads as a block
// under "The devices are:"; an empty list gives "".
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "  " + line + "\n";
    return text;
}

}  // namespace

// Only a reference to the request is kept, so the request must outlive the command.
VTPlayCommand::VTPlayCommand(const VTCommandRequest& request, Streams streams)
    : request_(request), streams_(streams) {}

// Every message goes to the error stream prefixed "vantrel: ", the same form the render command
// uses.
void VTPlayCommand::fail(const std::string& message) const {
    std::fprintf(streams_.err, "vantrel: %s\n", message.c_str());
}

// Outputs first, then inputs, then MIDI, each as kind, tab and name; for example outputs
// {"(None)", "Speakers"} give the single line "out\tSpeakers".
std::vector<std::string> VTPlayCommand::deviceLines(const KDWaveStream& stream,
                                                    const std::vector<std::string>& midiDevices) {
    std::vector<std::string> lines;
    const auto& outs = stream.OutputDeviceNames();
    const auto& ins = stream.InputDeviceNames();
    // Entry 0 of both lists is "(None)", which is no device.
    for (std::size_t k = 1; k < outs.size(); ++k) lines.push_back("out\t" + outs[k]);
    for (std::size_t k = 1; k < ins.size(); ++k) lines.push_back("in\t" + ins[k]);
    for (const std::string& name : midiDevices) lines.push_back("midi\t" + name);
    return lines;
}

int VTPlayCommand::listDevices(Streams streams) {
    // The MIDI driver takes the client name built from a default request's JACK name, so the
    // listing uses the same naming a --play run with no --jack-name would.
    KDWaveStream stream(KDAudioSystem::Default());
    KDRtMidiDriver midi(VTCommandLine::midiClientName(VTCommandRequest().jackName));
    for (const std::string& line : deviceLines(stream, midi.inputDeviceNames())) {
        std::fprintf(streams.out, "%s\n", line.c_str());
    }
    return kSucceeded;
}

// The latency shown is input plus output: with input 11.4 ms and output 8.7 ms it reads 20.1 ms,
// and the breakdown is added only when input latency is above zero; one xrun is "1 xrun", any
// other count takes "xruns".
std::string VTPlayCommand::summary(double seconds, const std::string& device, int rate,
                                   const Measures& m) {
    // snprintf cuts off a line longer than the buffer, so a very long device name shortens the
    // text rather than running past it.
    char part[512];
    std::snprintf(part, sizeof part, "Played %.1f s on \"%s\" at %d Hz, latency %.1f ms", seconds,
                  device.c_str(), rate, m.inputLatencyMs + m.outputLatencyMs);
    std::string line = part;
    if (m.inputLatencyMs > 0.0) {
        std::snprintf(part, sizeof part, " (input %.1f ms, output %.1f ms)", m.inputLatencyMs,
                      m.outputLatencyMs);
        line += part;
    }
    std::snprintf(part, sizeof part, ", %d xrun%s", m.xruns, m.xruns == 1 ? "" : "s");
    line += part;
    // A negative server count means there is no server, and that part is left out.
    if (m.serverXruns >= 0) {
        std::snprintf(part, sizeof part, " (the server's total: %d)", m.serverXruns);
        line += part;
    }
    return line;
}

// Position 0 of the list is "(None)", so the search starts at 1 and an index of 0 doubles as "not
// found"; the first matching name wins.
bool VTPlayCommand::choose(VTRealTimeEngine& engine, bool output, const std::string& name) {
    KDWaveStream& stream = engine.WaveStream();
    const auto& names = output ? stream.OutputDeviceNames() : stream.InputDeviceNames();
    int index = 0;
    for (std::size_t k = 1; k < names.size() && index == 0; ++k) {
        if (names[k] == name) index = static_cast<int>(k);
    }
    if (index == 0) {
        // The listing comes from listing_, which chooseDevices fills before it calls this.
        fail(std::string("there is no ") + (output ? "output" : "input") + " device called \"" +
             name + "\". The devices are:\n" + joinLines(listing_));
        return false;
    }
    // This run only: every logical device takes the named one, so that a patch that plays on
    // AuxOut or listens on AuxIn alone is heard; those the patch does not use stay closed.
    for (int i = 0; i < VTRealTimeEngine::kLogicalCount; ++i) {
        if (output) {
            engine.SetOutDevice(i, index);
        } else {
            engine.SetInDevice(i, index);
        }
    }
    return true;
}

// A stored device that is no longer there would leave the run silent without a word: this run
// uses the first device listed, as a first start does, and says so.
void VTPlayCommand::replaceVanished(VTRealTimeEngine& engine, bool output) {
    // Acts only when the stored device has vanished and the run names none; a named device is set
    // later by choose and would override this anyway.
    const std::string vanished = output ? engine.VanishedOutDevice() : engine.VanishedInDevice();
    const std::string& wanted = output ? request_.outputDevice : request_.inputDevice;
    if (vanished.empty() || !wanted.empty()) return;
    KDWaveStream& stream = engine.WaveStream();
    const auto& names = output ? stream.OutputDeviceNames() : stream.InputDeviceNames();
    const char* kind = output ? "output" : "input";
    std::string instead = "no " + std::string(kind) + " device";
    // More than one entry means there is a real device after "(None)"; only logical device 0 is
    // moved to it, the others keep what they fell back to.
    if (names.size() > 1) {
        instead = "\"" + names[1] + "\"";
        if (output)
            engine.SetOutDevice(0, 1);
        else
            engine.SetInDevice(0, 1);
    }
    fail(std::string("the ") + kind + " device stored in the settings (" + vanished +
         ") is not there any more; playing on " + instead + " instead");
}

// The other devices the settings name that are not there: said, and left as they fell back.
void VTPlayCommand::reportMissing(VTRealTimeEngine& engine) {
    const VTMidiInputs& midi = engine.MidiInputs();
    for (const VTRealTimeEngine::MissingDevice& d : engine.MissingDevices()) {
        // The sound devices are reported by replaceVanished, so they are skipped here to avoid
        // saying it twice.
        if (d.role == "SoundOut" || d.role == "SoundIn") continue;  // replaceVanished
        std::string instead = d.role + " has no device";
        if (d.role == "MIDI controllers") {
            // When the run names its own MIDI inputs the stored one does not matter, so its
            // absence is not reported.
            if (!request_.midiInputs.empty()) continue;
            instead = midi.ControllersDevice() < 0
                          ? std::string("no MIDI controllers device is open")
                          : "using \"" + midi.controllersIn().deviceName() + "\" instead";
        } else if (d.role == "MIDI sync") {
            if (!request_.syncInput.empty()) continue;
            // A negative index means the fallback left no device open.
            instead = midi.SyncInDevice() < 0
                          ? std::string("the clock chase has no device")
                          : "using \"" + midi.syncIn().deviceName() + "\" instead";
        }
        fail("the " + d.role + " device stored in the settings (" + d.stored +
             ") is not there any more; " + instead);
    }
}

// Returns the device's index, or a negative value after printing the message with the full
// listing; callers turn the negative value into a failed run.
int VTPlayCommand::findMidi(const VTRealTimeEngine& engine, const std::string& name) const {
    const auto& names = engine.MidiInputs().controllersIn().deviceNames();
    const int index = VTMidiInputs::FindDevice(names, name);
    if (index < 0)
        fail("there is no MIDI device called \"" + name + "\". The devices are:\n" +
             joinLines(listing_));
    return index;
}

// --midi-in and --sync-in: the devices named, for this run only.
bool VTPlayCommand::chooseMidi(VTRealTimeEngine& engine) {
    VTMidiInputs& midi = engine.MidiInputs();
    std::vector<int> controllers;
    for (const std::string& name : request_.midiInputs) {
        const int index = findMidi(engine, name);
        if (index < 0) return false;
        // Naming a device twice opens it once: "--midi-in A --midi-in B --midi-in A" gives {A, B},
        // A set as the main controllers device and B added after it.
        if (std::find(controllers.begin(), controllers.end(), index) == controllers.end())
            controllers.push_back(index);
    }
    // Without --sync-in the clock chase keeps the device it already has.
    int sync = midi.SyncInDevice();
    if (!request_.syncInput.empty()) {
        sync = findMidi(engine, request_.syncInput);
        if (sync < 0) return false;
    }
    // With no --midi-in the current controllers device is passed back unchanged, so only the sync
    // device can change.
    midi.SetMidiDevices(controllers.empty() ? midi.ControllersDevice() : controllers.front(), sync);
    for (std::size_t k = 1; k < controllers.size(); ++k) midi.AddControllersDevice(controllers[k]);
    // A "MIDI In" of the patch whose own device is not here, or that names none, plays what
    // the run was told to listen to.
    VTNoteInputs::instance().setStandInDevices(request_.midiInputs);
    return true;
}

bool VTPlayCommand::chooseDevices(VTRealTimeEngine& engine) {
    // The stored-device fallbacks and reports come first, then the listing that error messages
    // print, and only then the named devices, which override any fallback.
    replaceVanished(engine, true);
    replaceVanished(engine, false);
    reportMissing(engine);
    listing_ = deviceLines(engine.WaveStream(), engine.MidiInputs().controllersIn().deviceNames());
    if (!request_.outputDevice.empty() && !choose(engine, true, request_.outputDevice)) return false;
    if (!request_.inputDevice.empty() && !choose(engine, false, request_.inputDevice)) return false;
    return chooseMidi(engine);
}

// A "MIDI In" whose own device is not here plays a --midi-in device: said, as a stored device
// that is not there is.
void VTPlayCommand::reportStandIns(const VTDocument& document) const {
    for (int i = 0; i < document.ContraptionCount(); ++i) {
        const VTContraption* c = document.ContraptionAt(i);
        const auto* in = dynamic_cast<const VTMidiIn*>(&c->processor());
        if (!in || !in->readsStandIn() || in->device.copy().empty()) continue;
        fail("the MIDI device " + c->name() + " names (" + in->device.copy() +
             ") is not there; it plays what --midi-in names instead");
    }
}

// The patch is checked before prepareProgram so a wrong path fails before makers and plug-ins are
// registered.
int VTPlayCommand::run() {
    std::error_code error;
    if (!std::filesystem::is_regular_file(request_.patch, error)) {
        fail("cannot read the patch \"" + request_.patch + "\": no such file");
        return kFailed;
    }
    VTRenderCommand::prepareProgram(request_.patch);
    // The user's settings are read, never written: what this run's options choose is for
    // this run only, and nothing else of a run without a window is worth keeping.
    VTIniSettingsStore userSettings;
    // The read-only wrapper lets the engine read the user's settings while keeping this run's
    // device choices out of them.
    VTReadOnlySettingsStore settings(userSettings);
    // The JACK naming is set on the default system before the engine is built on it; the MIDI
    // driver's client takes the same name plus " MIDI".
    KDAudioSystem::DefaultJack().SetNaming(
        KDJackCycleDevice::Naming{request_.jackName, request_.autoconnect});
    KDRtMidiDriver midi(VTCommandLine::midiClientName(request_.jackName));
    VTRealTimeEngine engine(KDAudioSystem::Default(), VTIOContraptionPool::instance(), settings,
                           midi, VTMidiControlServer::global());
    if (request_.threads) engine.SetProcessingThreads(*request_.threads);
    // Stays failed unless play runs and returns its own status.
    int status = kFailed;
    if (chooseDevices(engine)) {
        std::unique_ptr<VTDocument> document = VTDocument::Create(
            std::make_unique<VTDocAppData>(), std::make_unique<KDMessageDocumentDialogs>());
        // ReadFile needs somewhere to report a change; nothing here uses it.
        bool changed = false;
        if (!document) {
            fail("a document is open already");
        } else if (!document->ReadFile(request_.patch, changed)) {
            fail("the patch \"" + request_.patch + "\" could not be read");
        } else {
            VTRenderCommand::reportPatchProblems(*document, streams_.err);
            reportStandIns(*document);
            status = play(engine, *document);
        }
    }
    VTNoteInputs::instance().setStandInDevices({});
    return status;
}

// Device index 0 is "(None)", so an output in use on device 0 is silent; for example outputs 0 and
// 2 in use on no device give "SoundOut, AuxOut2".
std::string VTPlayCommand::outputsWithoutDevice(const VTRealTimeEngine& engine) {
    const VTIOContraptionPool& pool = VTIOContraptionPool::instance();
    std::string names;
    for (int i = 0; i < VTRealTimeEngine::kLogicalCount; ++i) {
        if (!pool.outputInUse(i) || engine.OutDevice(i) > 0) continue;
        if (!names.empty()) names += ", ";
        if (i == 0) {
            names += "SoundOut";
        } else {
            names += "AuxOut";
            names += std::to_string(i);
        }
    }
    return names;
}

int VTPlayCommand::play(VTRealTimeEngine& engine, VTDocument& document) {
    // The context is set before audio starts, and every return below clears it again.
    engine.SetSignalContext(&document.Context());
    VTMidiInputs& midi = engine.MidiInputs();
    if (midi.CanEnableMidiControllers()) midi.EnableMidiControllers();
    if (midi.CanEnableChaseSync()) midi.EnableChaseSync();
    // The transport starts from the top before the audio does, so the first cycle already runs the
    // clock.
    if (request_.runClock) document.Transport().playFromStart();
    KDWaveStream& stream = engine.WaveStream();
    try {
        engine.StartAudio();
    } catch (const EWaveError& e) {
        fail(std::string("cannot start the sound device: ") + e.what());
        engine.SetSignalContext(nullptr);
        return kFailed;
    }
    // A stream that is not running is an error only when some output in use has no device;
    // otherwise the run goes on silently and reports "(None)".
    if (!stream.Running()) {
        // The patch's outputs have no device: a run that played nothing must not look played.
        const std::string silent = outputsWithoutDevice(engine);
        if (!silent.empty()) {
            fail("the patch plays on " + silent +
                 ", which has no output device; name one with --device or choose one in the "
                 "settings");
            engine.SetSignalContext(nullptr);
            return kFailed;
        }
    }
    catchStopSignals();
    const auto started = std::chrono::steady_clock::now();
    std::chrono::duration<double> played{0.0};
    bool lost = false;
    // Without --play seconds the limit is 0, and the loop's test for a limit above zero makes it
    // run until a stop signal.
    const double limit = request_.playSeconds.value_or(0.0);
    // The name is taken once, from the index logical output 0 uses.
    const std::string device = stream.Running() ? stream.OutputDeviceNames()[stream.OutputDevices(0)]
                                                : std::string("(None)");
    Measures measured;
    // Stays at the program's sample rate unless a running stream reports its device's rate.
    int rate = static_cast<int>(SGSampleRate);
    while (!stopRequested.load()) {
        // The 20 ms sleep bounds how late a stop or the limit is noticed: a 10-second run ends
        // between 10.00 and about 10.02 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Without a window, program changes are recalled on this thread.
        VTContraptionFactory::instance().recallRequestedPresets();
        played = std::chrono::steady_clock::now() - started;
        if (stream.Running()) {
            measured.outputLatencyMs = stream.OutputLatencyMs();
            measured.inputLatencyMs = stream.InputLatencyMs();
            // A server counts every client's xruns; the program's own are its late cycles.
            measured.xruns = stream.RunsCycle() ? stream.LateCycles() : stream.Xruns();
            measured.serverXruns = stream.RunsCycle() ? stream.Xruns() : -1;
            rate = stream.DeviceRate();
        }
        // A failed device ends the loop without a summary, and the run exits 1.
        if (stream.DeviceFailed()) {
            lost = true;
            fail("the sound device stopped: " + stream.FailureText());
            break;
        }
        if (limit > 0.0 && played.count() >= limit) break;
    }
    try {
        engine.StopAudio();
    } catch (const EWaveError& e) {
        // Stopping a device that already failed can throw too; only the first failure is reported.
        if (!lost) {
            fail(std::string("the sound device stopped: ") + e.what());
            lost = true;
        }
    }
    engine.SetSignalContext(nullptr);
    // Only what was enabled is disabled, mirroring the checks at the start.
    if (midi.MidiControllersEnabled()) midi.DisableMidiControllers();
    if (midi.ChaseSyncEnabled()) midi.DisableChaseSync();
    // A lost device prints no summary, so a run that broke off never looks complete.
    if (lost) return kFailed;
    std::fprintf(streams_.out, "%s\n",
                 summary(played.count(), device, rate, measured).c_str());
    return kSucceeded;
}
