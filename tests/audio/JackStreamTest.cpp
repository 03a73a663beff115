// SPDX-License-Identifier: GPL-3.0-or-later
// The wave stream playing through a JACK server that the test runs itself (dummy driver, no
// sound hardware), recorded by a JACK client of the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <numbers>
#include <thread>

#include "SoundServers.h"
#include "StopOnExit.h"
#include "ToneCheck.h"
#include "audio/EWaveError.h"
#include "audio/KDWaveStream.h"
#include "platform/audio/KDJackBackend.h"

namespace vantrel::test {
namespace {

// Records one channel from a port of another client into memory reserved beforehand.
class JackRecorder {
public:
    explicit JackRecorder(std::size_t frames) : samples_(frames) {}
    ~JackRecorder() {
        if (client_) jack_client_close(client_);
    }

    bool Open(const std::string& source) {
        jack_status_t status{};
        client_ = jack_client_open("vantrel-test-recorder", JackNoStartServer, &status);
        if (!client_) return false;
        port_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, Process, this);
        return port_ && jack_activate(client_) == 0 &&
               jack_connect(client_, source.c_str(), jack_port_name(port_)) == 0;
    }

    // Copies only the frames counted so far. Process stores written_ after its copy, so every
    // counted frame is already in place; frames past written_ are left out.
    std::vector<float> Take() {
        std::vector<float> taken(samples_.begin(), samples_.begin() + written_.load());
        return taken;
    }

private:
    // Appends each period right after the previous one and ignores the server's frame time, so a
    // cycle this client missed shifts the later samples rather than leaving a gap. n is clamped to
    // the room left, so once the buffer is full each later period copies nothing. For example,
    // with 220500 frames and 1024-frame periods, 215 periods fill 220160 frames, the next copies
    // 340, and every one after that copies 0.
    static int Process(jack_nframes_t frames, void* self) {
        auto* r = static_cast<JackRecorder*>(self);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(r->port_, frames));
        std::size_t at = r->written_.load();
        std::size_t n = std::min<std::size_t>(frames, r->samples_.size() - at);
        {
            JackTestBufferAccess jackOwn;
            std::copy(in, in + n, r->samples_.begin() + at);
        }
        r->written_.store(at + n);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::vector<float> samples_;
    // Written only by the process thread and read by Take on the test's thread; it never exceeds
    // samples_.size().
    std::atomic<std::size_t> written_{0};
};

class JackStream : public ::testing::Test {
protected:
    // The backend is added before any stream is made, and each attempt builds a fresh
    // KDWaveStream. A ready list holds two names in each direction, "(None)" and "JACK". The 20
    // attempts, 100 ms apart, wait about two seconds in all before failing.
    void SetUp() override {
        std::string why;
        if (!server.Start(why)) GTEST_SKIP() << why;
        system.AddBackend(backend);
        // A loaded machine's server may turn a client away for a moment, and the device list
        // would then be empty: ask again before giving up.
        for (int attempt = 0; attempt < 20; ++attempt) {
            stream = std::make_unique<KDWaveStream>(system);
            if (stream->OutputDeviceNames().size() == 2 && stream->InputDeviceNames().size() == 2) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "the JACK server runs but no JACK device is listed";
    }

    JackTestServer server;
    KDJackBackend backend;
    KDAudioSystem system;
    std::unique_ptr<KDWaveStream> stream;
};

TEST_F(JackStream, ListsOneDevicePerDirectionWithSixteenChannels) {
    ASSERT_EQ(stream->OutputDeviceNames(), (std::vector<std::string>{"(None)", "JACK"}));
    ASSERT_EQ(stream->InputDeviceNames(), (std::vector<std::string>{"(None)", "JACK"}));
    EXPECT_EQ(stream->OutputDeviceChannelCount(1), 16);
    // Ports are named by channel index, in left and right pairs: output 0 is the left SoundOut and
    // output 3 the right of AuxOut1. Input 14 falls on the left of AuxIn7.
    EXPECT_EQ(KDJackBackend::PortName(KDAudioDirection::Output, 0), "SoundOut L");
    EXPECT_EQ(KDJackBackend::PortName(KDAudioDirection::Output, 3), "AuxOut1 R");
    EXPECT_EQ(KDJackBackend::PortName(KDAudioDirection::Input, 14), "AuxIn7 L");
}

TEST_F(JackStream, PlaysA1kHzToneWithoutDropouts) {
    ToneProcessor tone(1000.0, 0.5);
    StopOnExit stop(*stream);
    stream->SetOnProcess(&tone);
    stream->SetOutputDevices(0, 1);
    // Each attempt starts the stream and records four seconds into a five-second buffer. It takes
    // the overload flag before stopping, so the flag covers the recorded stretch.
    const ToneRun run = PlayToneUntilClean([&](ToneRun& r) {
        stream->StartStream();
        JackRecorder recorder(44100 * 5);
        if (!recorder.Open("Vantrel:SoundOut L")) ADD_FAILURE() << "no JACK recorder";
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));
        auto recorded = recorder.Take();
        r.streamOverloaded = stream->TakeOverloadFlag();
        stream->StopStream();
        return recorded;
    });
    ExpectClean1kHzTone(run);
    EXPECT_EQ(stream->LastResult(), 0);
}

// The connections of one port, as another client sees them.
std::vector<std::string> ConnectionsOf(const std::string& port) {
    // Opens a separate client, so the result is the server's view of the port and not the stream's
    // own. The result is empty when no server answers or the port is unknown. jack_free releases
    // the list that JACK allocated.
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("vantrel-test-looker", JackNoStartServer, &status);
    std::vector<std::string> result;
    if (!probe) return result;
    if (jack_port_t* p = jack_port_by_name(probe, port.c_str())) {
        if (const char** all = jack_port_get_all_connections(probe, p)) {
            for (const char** c = all; *c; ++c) result.emplace_back(*c);
            jack_free(all);
        }
    }
    jack_client_close(probe);
    return result;
}

TEST_F(JackStream, TheFirstStartConnectsTheSystemPortsAndARestartKeepsTheUsersConnections) {
    ToneProcessor tone(1000.0, 0.5);
    StopOnExit stop(*stream);
    stream->SetOnProcess(&tone);
    stream->SetOutputDevices(0, 1);
    stream->StartStream();
    // On the first start each output is wired to exactly one system playback port.
    EXPECT_EQ(ConnectionsOf("Vantrel:SoundOut L"), std::vector<std::string>{"system:playback_1"});
    EXPECT_EQ(ConnectionsOf("Vantrel:SoundOut R"), std::vector<std::string>{"system:playback_2"});
    // The user routes the left channel to a recorder instead.
    JackPortRecorder recorder(44100);
    ASSERT_TRUE(recorder.Open("Vantrel:SoundOut L"));
    {
        jack_status_t status{};
        jack_client_t* user = jack_client_open("vantrel-test-user", JackNoStartServer, &status);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(jack_disconnect(user, "Vantrel:SoundOut L", "system:playback_1"), 0);
        jack_client_close(user);
    }
    // Before the restart, left is wired only to the recorder and right still to playback 2. After
    // it, neither may have gained a system connection.
    stream->StopStream();
    stream->StartStream();  // as a restart after an edit does
    EXPECT_EQ(ConnectionsOf("Vantrel:SoundOut L"),
              std::vector<std::string>{"vantrel-test-recorder:in"});
    EXPECT_EQ(ConnectionsOf("Vantrel:SoundOut R"), std::vector<std::string>{"system:playback_2"});
    stream->StopStream();
    stream->SetOnProcess(nullptr);
}

TEST_F(JackStream, AServerThatGoesAwayIsReportedAndNothingHangs) {
    ExpectServerLossReportedOnStop(
        *stream,
        [&] {
            // The pause gives the stream time to notice the loss before the helper stops it. The
            // helper allows three seconds for the report.
            server.Quit();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        },
        "JACK server has gone away", std::chrono::seconds(3));
}

TEST_F(JackStream, OpeningWithoutAServerRaisesTheBackendsText) {
    server.Quit();
    stream->SetOutputDevices(0, 1);  // listed while the server still ran
    try {
        // Starting must throw EWaveOutError, carrying the backend's own text, and leave the stream
        // stopped.
        stream->StartStream();
        FAIL() << "StartStream succeeded";
    } catch (const EWaveOutError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("JACK server is not running"));
    }
    EXPECT_FALSE(stream->Running());
}

}  // namespace
}  // namespace vantrel::test
