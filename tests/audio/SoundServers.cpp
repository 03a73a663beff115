// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundServers.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>


// The process's environment, copied into each child's before fork.
extern char** environ;

namespace vantrel::test {

namespace {

// Gives names such as prefix-pid-n, different for every call in this process and across test
// processes running at once.
std::string uniqueName(const char* prefix) {
    static int counter = 0;
    return std::string(prefix) + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Splits PATH at each ':' and checks each folder for an executable program; with PATH unset it
// searches /usr/bin and /bin.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // <= lets the last entry, after the final ':', be checked too; start then passes the end and
    // the loop ends.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Whole contents as text; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// ------------------------------------------------------------------ ChildProcess

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& outputFile) {
    // Ends any child this object started before, so it tracks one child at a time.
    Stop();
    // Everything the child needs is built before fork: between fork and exec only
    // async-signal-safe calls are allowed.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    for (const std::string& extra : env) {
        // The key keeps its '=', so HOME= replaces HOME but not a variable whose name only starts
        // with HOME.
        std::string key = extra.substr(0, extra.find('=') + 1);
        std::erase_if(environment, [&](const std::string& e) { return e.rfind(key, 0) == 0; });
        environment.push_back(extra);
    }
    std::vector<char*> args, envp;
    // exec takes char*; the strings stay alive in argv and environment until exec has copied them.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Taken before fork so the child can tell whether its parent is already gone.
    const pid_t parent = getpid();

    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The child is killed when the parent dies; the getppid check covers a parent that died
        // before prctl ran.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        // The child's stdout and stderr go to outputFile; if it cannot be opened the child keeps
        // the parent's.
        int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            close(out);
        }
        // A process group of its own, apart from the test process.
        setpgid(0, 0);
        execvpe(args[0], args.data(), envp.data());
        // Reached only when exec fails; 127 is the shell's exit status for a command that could
        // not be run.
        _exit(127);
    }
    pid_ = pid;
    return true;
}

// waitpid with WNOHANG returns 0 while the child lives; anything else means it was reaped or
// cannot be waited for, and pid_ is cleared so later calls return false at once.
bool ChildProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    pid_ = -1;
    return false;
}

// SIGTERM first, then polls every 10 ms for up to graceMs before falling back to SIGKILL.
void ChildProcess::Stop(int graceMs) {
    if (!Running()) return;
    kill(pid_, SIGTERM);
    for (int waited = 0; waited < graceMs; waited += 10) {
        if (!Running()) return;
        sleepMs(10);
    }
    Kill();
}

// Waits after SIGKILL so the child is reaped and leaves no zombie.
void ChildProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// ------------------------------------------------------------------ JACK

JackTestServer::~JackTestServer() { process_.Stop(5000); }

// The variables set here are for this process, so its own JACK clients reach only this server and
// never start one themselves.
bool JackTestServer::Start(std::string& why, int rate, int period, int portMax) {
    if (!onPath("jackd")) {
        why = "jackd is not installed (Debian package jackd2)";
        return false;
    }
    name_ = uniqueName("vantrel-test");
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    const std::string logFile = std::filesystem::temp_directory_path() / (name_ + ".log");
    // Real-time scheduling first; where the system refuses it, the server runs without. Other
    // programs' JACK servers may fill the registry for a moment: then the start is retried.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Starts with -R; a log naming many servers leads to a retry after 500 ms, any other failure
    // drops to -r once, and a second failure or the 10-second deadline ends the loop.
    for (bool realtime = true;;) {
        std::vector<std::string> argv{"jackd", "-n", name_};
        argv.push_back(realtime ? "-R" : "-r");
        if (portMax > 0) {
            argv.emplace_back("--port-max");
            argv.push_back(std::to_string(portMax));
        }
        for (const std::string& a : {std::string("-d"), std::string("dummy"), std::string("-r"),
                                     std::to_string(rate), std::string("-p"),
                                     std::to_string(period)}) {
            argv.push_back(a);
        }
        // Success needs both a started process and a server that accepts a client; its log is then
        // removed.
        if (process_.Start(argv, {"JACK_NO_AUDIO_RESERVATION=1"}, logFile) && WaitReady(5000)) {
            std::filesystem::remove(logFile);
            return true;
        }
        process_.Stop();
        // log_ keeps the last failure's output so why can report it.
        log_ = readFile(logFile);
        const bool crowded = log_.find("many servers") != std::string::npos;
        if (std::chrono::steady_clock::now() > giveUp) break;
        if (crowded) {
            sleepMs(500);
        } else if (realtime) {
            realtime = false;
        } else {
            break;
        }
    }
    std::filesystem::remove(logFile);
    why = "jackd did not start: " + log_;
    return false;
}

// Opens and closes a probe client every 50 ms until one connects, stopping early if jackd has
// exited.
bool JackTestServer::WaitReady(int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (!process_.Running()) return false;
        jack_status_t status{};
        jack_client_t* probe = jack_client_open(
            "vantrel-test-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
            &status, name_.c_str());
        if (probe) {
            jack_client_close(probe);
            return true;
        }
        sleepMs(50);
    }
    return false;
}

// ------------------------------------------------------------------ PulseAudio

PulseTestServer::~PulseTestServer() {
    // The recorder is stopped before the server, and the runtime directory removed last.
    recorder_.Stop();
    process_.Stop();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

bool PulseTestServer::Start(std::string& why) {
    if (!onPath("pulseaudio") || !onPath("parec")) {
        why = "pulseaudio or parec is not installed (Debian packages pulseaudio, pulseaudio-utils)";
        return false;
    }
    // mkdtemp replaces XXXXXX in place with a unique suffix.
    char pattern[] = "/tmp/vantrel-pulse-XXXXXX";
    if (!mkdtemp(pattern)) {
        why = "cannot create a runtime directory";
        return false;
    }
    dir_ = pattern;
    const std::string socket = dir_ + "/native";
    {
        // The scope closes both files, flushing them before the server and its clients read them.
        std::ofstream script(dir_ + "/server.pa");
        script << "load-module module-null-sink sink_name=vantrel_null rate=44100 channels=2\n"
               << "load-module module-native-protocol-unix socket=" << socket
               << " auth-anonymous=1\n"
               << "set-default-sink vantrel_null\n";
        std::ofstream client(dir_ + "/client.conf");
        // Clients in this process and in children do not start a server of their own.
        client << "autospawn = no\n";
    }
    // The test's own clients (the ALSA plug-in inside this process, parec) find this server
    // and nothing else.
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", (dir_ + "/client.conf").c_str(), 1);
    // The server's runtime, home and configuration folders are all the private directory.
    const std::vector<std::string> env{"XDG_RUNTIME_DIR=" + dir_, "HOME=" + dir_,
                                       "XDG_CONFIG_HOME=" + dir_};
    // The server's sink threads run at real-time priority where the system allows it (as the
    // JACK server's do), so that a busy machine does not starve the null sink.
    if (!process_.Start({"pulseaudio", "-n", "-F", dir_ + "/server.pa", "--daemonize=no",
                         "--realtime=yes", "--high-priority=yes", "--exit-idle-time=-1",
                         "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr"},
                        env, dir_ + "/server.log") ||
        !WaitReady(5000)) {
        why = "pulseaudio did not start: " + readFile(dir_ + "/server.log");
        process_.Stop();
        return false;
    }
    return true;
}

// Polls every 50 ms for the socket file, failing early if the server process has exited.
bool PulseTestServer::WaitReady(int timeoutMs) {
    const std::string socket = dir_ + "/native";
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (!process_.Running()) return false;
        struct stat st {};
        if (stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            // The socket exists once the modules are loaded; the sink is ready with it.
            return true;
        }
        sleepMs(50);
    }
    return false;
}

// A shell redirects parec's raw 16-bit stereo stream into file; success waits, polling every 20 ms
// for up to 5 s, until the file holds data.
bool PulseTestServer::StartRecording(const std::string& file) {
    bool started =
        recorder_.Start({"sh", "-c",
                         "exec parec -d " + monitorSource() +
                             " --format=s16le --rate=44100 --channels=2 --raw "
                             "--latency-msec=20 > '" +
                             file + "'"},
                        {"XDG_RUNTIME_DIR=" + dir_, "HOME=" + dir_}, dir_ + "/parec.log");
    for (int waited = 0; started && waited < 5000; waited += 20) {
        std::error_code error;
        if (std::filesystem::file_size(file, error) > 0 && !error) return true;
        if (!recorder_.Running()) return false;
        sleepMs(20);
    }
    return false;
}

// ------------------------------------------------------------------ PipeWire

PipeWireTestServer::~PipeWireTestServer() {
    // Stopped in the reverse of the order Start starts them.
    recorder_.Stop();
    pulse_.Stop();
    wireplumber_.Stop();
    pipewire_.Stop();
    bus_.Stop();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

// Polls every 50 ms for a socket at the given path, failing early if process has exited.
bool PipeWireTestServer::WaitFor(const std::string& socket, ChildProcess& process, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (!process.Running()) return false;
        struct stat st {};
        if (stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
        sleepMs(50);
    }
    return false;
}

bool PipeWireTestServer::Start(std::string& why) {
    for (const char* program :
         {"pipewire", "wireplumber", "pipewire-pulse", "pactl", "parec", "dbus-daemon"}) {
        if (!onPath(program)) {
            why = std::string(program) +
                  " is not installed (Debian packages pipewire, wireplumber, pipewire-pulse, "
                  "pulseaudio-utils, dbus)";
            return false;
        }
    }
    char pattern[] = "/tmp/vantrel-pipewire-XXXXXX";
    if (!mkdtemp(pattern)) {
        why = "cannot create a runtime directory";
        return false;
    }
    dir_ = pattern;
    ::chmod(dir_.c_str(), 0700);
    const std::string bus = "unix:path=" + dir_ + "/bus";
    const std::string pulseSocket = dir_ + "/pulse/native";
    // Shared by every child started below and by StartRecording; DISPLAY and WAYLAND_DISPLAY are
    // set empty for the children.
    env_ = {"XDG_RUNTIME_DIR=" + dir_,
            "PIPEWIRE_RUNTIME_DIR=" + dir_,
            "HOME=" + dir_,
            "XDG_CONFIG_HOME=" + dir_ + "/config",
            "XDG_STATE_HOME=" + dir_ + "/state",
            "DBUS_SESSION_BUS_ADDRESS=" + bus,
            "PULSE_SERVER=unix:" + pulseSocket,
            "DISPLAY=",
            "WAYLAND_DISPLAY="};
    // Each service starts only after the one before it has made its socket: the bus, then
    // PipeWire, then WirePlumber with pipewire-pulse.
    if (!bus_.Start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus},
                    env_, dir_ + "/bus.log") ||
        !WaitFor(dir_ + "/bus", bus_, 5000)) {
        why = "dbus-daemon did not start: " + readFile(dir_ + "/bus.log");
        return false;
    }
    if (!pipewire_.Start({"pipewire"}, env_, dir_ + "/pipewire.log") ||
        !WaitFor(dir_ + "/pipewire-0", pipewire_, 5000)) {
        why = "pipewire did not start: " + readFile(dir_ + "/pipewire.log");
        return false;
    }
    if (!wireplumber_.Start({"wireplumber"}, env_, dir_ + "/wireplumber.log") ||
        !pulse_.Start({"pipewire-pulse"}, env_, dir_ + "/pulse.log") ||
        !WaitFor(pulseSocket, pulse_, 5000)) {
        why =
            "wireplumber or pipewire-pulse did not start: " + readFile(dir_ + "/wireplumber.log") +
            readFile(dir_ + "/pulse.log");
        return false;
    }
    // The test's own clients (the ALSA plug-ins in the program, parec, pactl) find this server.
    for (const std::string& e : env_) {
        const auto eq = e.find('=');
        const std::string name = e.substr(0, eq);
        if (name == "PIPEWIRE_RUNTIME_DIR" || name == "PULSE_SERVER") {
            setenv(name.c_str(), e.substr(eq + 1).c_str(), 1);
        }
    }
    // Loads a 44.1 kHz stereo null sink and makes it the default; the && skips the second command
    // if the first fails.
    const std::string sink = "PULSE_SERVER=unix:" + pulseSocket +
                             " pactl load-module module-null-sink sink_name=vantrel_null "
                             "rate=44100 channels=2 >/dev/null 2>&1 && PULSE_SERVER=unix:" +
                             pulseSocket + " pactl set-default-sink vantrel_null >/dev/null 2>&1";
    bool made = false;
    // Tried up to 50 times, 100 ms apart, about 5 s in all.
    for (int attempt = 0; attempt < 50 && !made; ++attempt) {
        made = std::system(sink.c_str()) == 0;
        if (!made) sleepMs(100);
    }
    if (!made) {
        why = "PipeWire's PulseAudio server did not make a null sink";
        return false;
    }
    return true;
}

// Routes ALSA's default PCM and control devices through the pulse plug-in.
std::string PipeWireTestServer::pulseAlsaConfiguration() {
    return "pcm.!default { type pulse }\nctl.!default { type pulse }\n";
}

bool PipeWireTestServer::StartRecording(const std::string& file) {
    bool started = recorder_.Start({"sh", "-c",
                                    "exec parec -d vantrel_null.monitor --format=s16le "
                                    "--rate=44100 --channels=2 --raw --latency-msec=20 > '" +
                                        file + "'"},
                                   env_, dir_ + "/parec.log");
    for (int waited = 0; started && waited < 5000; waited += 20) {
        std::error_code error;
        if (std::filesystem::file_size(file, error) > 0 && !error) return true;
        if (!recorder_.Running()) return false;
        sleepMs(20);
    }
    return false;
}

// ------------------------------------------------------------------ JACK recorder

struct JackPortRecorder::State {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::vector<float> samples;
    std::atomic<std::size_t> written{0};
    std::atomic<int> xruns{0};
};

// The buffer is sized here so the process callback only copies into it and never grows it.
JackPortRecorder::JackPortRecorder(std::size_t frames) : state_(new State) {
    state_->samples.resize(frames);
}

JackPortRecorder::~JackPortRecorder() {
    if (state_->client) jack_client_close(state_->client);
    delete state_;
}

// Callbacks are set before activation; with an empty source the port stays unconnected; a failure
// after the client opened leaves it for the destructor to close.
bool JackPortRecorder::Open(const std::string& source) {
    jack_status_t status{};
    state_->client = jack_client_open("vantrel-test-recorder", JackNoStartServer, &status);
    if (!state_->client) return false;
    state_->port =
        jack_port_register(state_->client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(state_->client, Process, this);
    jack_set_xrun_callback(state_->client, Xrun, this);
    if (!state_->port || jack_activate(state_->client) != 0) return false;
    return source.empty() ||
           jack_connect(state_->client, source.c_str(), jack_port_name(state_->port)) == 0;
}

// Copies only the frames the process callback has stored so far.
std::vector<float> JackPortRecorder::Take() const {
    return std::vector<float>(state_->samples.begin(),
                              state_->samples.begin() + state_->written.load());
}

int JackPortRecorder::ServerXruns() const { return state_->xruns.load(); }

int JackPortRecorder::Xrun(void* self) {
    static_cast<JackPortRecorder*>(self)->state_->xruns.fetch_add(1);
    return 0;
}

// Copies up to the space left: with room for 1000 and 900 written, a 256-frame period stores 100;
// once full, later periods store nothing.
int JackPortRecorder::Process(unsigned frames, void* self) {
    State& s = *static_cast<JackPortRecorder*>(self)->state_;
    const auto* in = static_cast<const float*>(jack_port_get_buffer(s.port, frames));
    const std::size_t at = s.written.load();
    const std::size_t n = std::min<std::size_t>(frames, s.samples.size() - at);
    {
        JackTestBufferAccess jackOwn;
        std::copy(in, in + n, s.samples.begin() + at);
    }
    // Stored after the copy, so Take never sees frames that have not been copied yet.
    s.written.store(at + n);
    return 0;
}

// ------------------------------------------------------------------ ALSA configuration

PrivateAlsaHome::PrivateAlsaHome(const std::string& asoundrc) {
    // Writes .asoundrc into a new private home, points HOME at it and frees ALSA's cached global
    // configuration so the next open reads the new file.
    char pattern[] = "/tmp/vantrel-alsa-XXXXXX";
    if (mkdtemp(pattern)) home_ = pattern;
    std::ofstream(home_ + "/.asoundrc") << asoundrc;
    const char* old = std::getenv("HOME");
    // Whether HOME existed is kept so the destructor can unset it rather than set it empty.
    hadHome_ = old != nullptr;
    savedHome_ = old ? old : "";
    setenv("HOME", home_.c_str(), 1);
    snd_config_update_free_global();
}

PrivateAlsaHome::~PrivateAlsaHome() {
    if (hadHome_) {
        setenv("HOME", savedHome_.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    // Freed again so ALSA rereads the configuration from the restored HOME.
    snd_config_update_free_global();
    std::error_code ignored;
    if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
}

// Reads interleaved 16-bit stereo frames and keeps each left sample scaled by 1/32768; a trailing
// partial frame fails the read and is dropped.
std::vector<float> ReadRawLeft(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> left;
    std::int16_t frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
        left.push_back(frame[0] * (1.0f / 32768.0f));
    }
    return left;
}

}  // namespace vantrel::test
