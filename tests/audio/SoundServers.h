// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/JackTestBufferAccess.h"

namespace vantrel::test {

// A program the test starts and always stops again: it dies with the test process as well.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] found on PATH with extra "NAME=value" environment entries; its output
    // goes to outputFile. False when it could not be started.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& outputFile);
    bool Running();
    // SIGTERM, then SIGKILL when it has not ended after `graceMs`.
    void Stop(int graceMs = 2000);
    void Kill();  // SIGKILL at once, as a crash would end it
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// A JACK server on the dummy driver (44.1 kHz and 512-frame periods unless told otherwise),
// under a name of its own; the test process's JACK clients connect to it (JACK_DEFAULT_SERVER).
class JackTestServer {
public:
    ~JackTestServer();
    // False (with the reason) when no JACK server can run here.
    // portMax limits the server's ports (0: the server's own limit), to make clients fail.
    bool Start(std::string& why, int rate = 44100, int period = 512, int portMax = 0);
    // Ends the server as a user quitting it would (a server killed outright would leave its
    // entry in JACK's machine-wide registry of servers, which has room for only eight).
    void Quit() { process_.Stop(5000); }
    const std::string& name() const { return name_; }
    const std::string& log() const { return log_; }

private:
    bool WaitReady(int timeoutMs);
    ChildProcess process_;
    std::string name_;
    std::string log_;
};

// A PulseAudio server with one null sink at 44.1 kHz stereo, in a private runtime directory;
// the test process's clients (the ALSA pulse plug-in behind ALSA's default device, parec) reach
// it through PULSE_SERVER.
class PulseTestServer {
public:
    ~PulseTestServer();
    bool Start(std::string& why);
    void Kill() { process_.Kill(); }
    std::string monitorSource() const { return "vantrel_null.monitor"; }
    const std::string& directory() const { return dir_; }
    // Records the null sink's monitor into `file` (raw s16le stereo) until StopRecording.
    // Returns once data arrives (parec takes a while to begin); false when none came.
    bool StartRecording(const std::string& file);
    void StopRecording() { recorder_.Stop(); }

private:
    bool WaitReady(int timeoutMs);
    ChildProcess process_;
    ChildProcess recorder_;
    std::string dir_;
};

// PipeWire with its session manager (WirePlumber) and its PulseAudio server, started headless
// in a private runtime directory with a session bus of its own, and one null sink at 44.1 kHz
// stereo made the default. ALSA reaches it through ALSA's PulseAudio plug-in and PipeWire's
// PulseAudio server (pulseAlsaConfiguration(), for a PrivateAlsaHome or a sandbox's .asoundrc),
// or through PipeWire's own ALSA plug-in (PipeWireAlsaPlugin).
class PipeWireTestServer {
public:
    ~PipeWireTestServer();
    bool Start(std::string& why);
    const std::string& directory() const { return dir_; }
    static std::string pulseAlsaConfiguration();
    // Records the null sink's monitor into `file` (raw s16le stereo) until StopRecording.
    bool StartRecording(const std::string& file);
    void StopRecording() { recorder_.Stop(); }

private:
    bool WaitFor(const std::string& socket, ChildProcess& process, int timeoutMs);
    ChildProcess bus_;
    ChildProcess pipewire_;
    ChildProcess wireplumber_;
    ChildProcess pulse_;
    ChildProcess recorder_;
    std::string dir_;
    std::vector<std::string> env_;
};

// A JACK client of the test ("vantrel-test-recorder", one port "in") that records what reaches
// its port into memory reserved beforehand.
class JackPortRecorder {
public:
    explicit JackPortRecorder(std::size_t frames);
    ~JackPortRecorder();
    // Connects `source` to the port when one is named; others may connect to it themselves.
    bool Open(const std::string& source = "");
    std::vector<float> Take() const;
    // The server's xruns since the recorder opened: a cycle some client (the recorder among
    // them) did not finish in time, so the recording may miss or repeat a period.
    int ServerXruns() const;

private:
    static int Process(unsigned frames, void* self);
    static int Xrun(void* self);
    struct State;
    State* state_;
};

// ALSA's configuration chosen by the test: HOME becomes a folder of its own whose .asoundrc
// holds `asoundrc`, read afresh by ALSA, so that wherever the system routes its devices (a
// PipeWire package may route the default device to itself) the test reaches what it names.
// Everything is put back when it goes.
class PrivateAlsaHome {
public:
    explicit PrivateAlsaHome(const std::string& asoundrc);
    ~PrivateAlsaHome();
    PrivateAlsaHome(const PrivateAlsaHome&) = delete;
    PrivateAlsaHome& operator=(const PrivateAlsaHome&) = delete;
    const std::string& home() const { return home_; }

private:
    std::string home_;
    std::string savedHome_;
    bool hadHome_ = false;
};

// Reads a whole file of raw 16-bit stereo frames into floats (× 2^−15), channel 0 only.
std::vector<float> ReadRawLeft(const std::string& file);


}  // namespace vantrel::test
