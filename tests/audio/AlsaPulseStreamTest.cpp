// SPDX-License-Identifier: GPL-3.0-or-later
// The wave stream playing through ALSA's default device into a PulseAudio server that the
// test runs itself (a null sink, no sound hardware), recorded from the sink's monitor.
#include <alsa/asoundlib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

#include "SoundServers.h"
#include "ToneCheck.h"
#include "audio/EWaveError.h"
#include "audio/KDWaveStream.h"
#include "audio/VTRealTimeEngine.h"
#include "platform/audio/KDAlsaBackend.h"

namespace vantrel::test {
namespace {

class AlsaPulseStream : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!server.Start(why)) GTEST_SKIP() << why;
        // The default device leads to this server whatever the system's configuration says
        // (ALSA reads it afresh, now that the server runs).
        alsa = std::make_unique<PrivateAlsaHome>(
            "pcm.!default { type pulse }\nctl.!default { type pulse }\n");
        system.AddBackend(backend);
        stream = std::make_unique<KDWaveStream>(system);
        ASSERT_GE(stream->OutputDeviceNames().size(), 2u);
        ASSERT_EQ(stream->OutputDeviceNames()[1], "Default (ALSA)");
        ASSERT_EQ(backend.PcmName(KDAudioDirection::Output, 0), "default");
    }

    PulseTestServer server;
    std::unique_ptr<PrivateAlsaHome> alsa;
    KDAlsaBackend backend;
    KDAudioSystem system;
    std::unique_ptr<KDWaveStream> stream;
};

TEST_F(AlsaPulseStream, TheDefaultDeviceComesFirstAsAStereoDevice) {
    EXPECT_EQ(stream->OutputDeviceChannelCount(1), 2);
    EXPECT_EQ(stream->InputDeviceNames()[1], "Default (ALSA)");
}

// The stream's buffers as users have them: a first start's two of 256 frames, and the stream's
// own defaults, four of 4096.
struct BufferSetting {
    int frames;
    int count;
};

class AlsaPulseBuffers : public AlsaPulseStream,
                         public ::testing::WithParamInterface<BufferSetting> {};

// Eight seconds, as a user listens, and every 10 ms of the recording examined. A run the machine
// was too busy for may drop out, but then the stream must have counted it: a dropout with no
// xrun counted is the stream's fault, and so is a run that is never clean.
TEST_P(AlsaPulseBuffers, PlaysA1kHzToneWithoutDropouts) {
    const std::string file = server.directory() + "/monitor.raw";
    ToneProcessor tone(1000.0, 0.5);
    stream->SetOnProcess(&tone);
    stream->SetOutputDevices(0, 1);
    stream->SetOutputBufferSize(GetParam().frames * 4);
    stream->SetOutputBufferCount(GetParam().count);
    WholeToneReport report;
    bool clean = false;
    bool recordedAny = false;
    for (int attempt = 0; attempt < kToneAttempts && !clean; ++attempt) {
        ASSERT_TRUE(server.StartRecording(file)) << "parec recorded nothing";
        // Some silence first, so a recording that lost its start shows as one.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stream->StartStream();
        std::this_thread::sleep_for(std::chrono::milliseconds(8000));
        const int xruns = stream->Xruns();
        stream->StopStream();
        // The monitor hands its data over a little late.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        server.StopRecording();
        const std::vector<float> recorded = ReadRawLeft(file);
        // A recorder that lost data says nothing of the stream.
        if (!RecordedFromBeforeTheTone(recorded, 44100.0)) continue;
        recordedAny = true;
        std::string why;
        ASSERT_TRUE(CheckWholeTone(recorded, 1000.0, 0.5, 44100.0, 7.5, report, why)) << why;
        clean = report.clean();
        if (!clean) {
            EXPECT_GT(xruns, 0) << "a dropout the stream did not count: " << report.describe();
        }
    }
    if (!recordedAny) GTEST_SKIP() << "parec lost the start of every recording";
    EXPECT_TRUE(clean) << report.describe();
    EXPECT_EQ(stream->LastResult(), 0);
    stream->SetOnProcess(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Settings, AlsaPulseBuffers,
                         ::testing::Values(BufferSetting{VTRealTimeEngine::kFirstStartBufferFrames,
                                                         VTRealTimeEngine::kFirstStartOutputBuffers},
                                           BufferSetting{4096, 4}),
                         [](const auto& info) {
                             return std::to_string(info.param.count) + "x" +
                                    std::to_string(info.param.frames) + "Frames";
                         });

TEST_F(AlsaPulseStream, AServerThatGoesAwayIsReportedAndNothingHangs) {
    // Killed outright, as a crash would end it; the pulse plug-in notices a moment later.
    ExpectServerLossReportedOnStop(
        *stream,
        [&] {
            server.Kill();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        },
        "ALSA", std::chrono::seconds(4));
}

// A device that offers 48000 Hz only: ALSA's JACK plug-in in front of a JACK server at that
// rate (recorded on the server's side), playing into the test's recorder. The stream's own converter carries the tone across.
class AlsaAt48kHz : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!server.Start(why, 48000, 256)) GTEST_SKIP() << why;
        char pattern[] = "/tmp/vantrel-alsa-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        home = pattern;
        {
            std::ofstream rc(home + "/.asoundrc");
            // The plug-in takes floats only: ALSA's plug layer converts the format, and is
            // told by the device not to convert the rate.
            rc << "pcm.!default { type plug slave.pcm { type jack playback_ports { "
                  "0 \"vantrel-test-recorder:in\" 1 \"system:playback_2\" } "
                  "capture_ports { 0 \"system:capture_1\" 1 \"system:capture_2\" } } }\n";
        }
        const char* old = std::getenv("HOME");
        savedHome = old ? old : "";
        setenv("HOME", home.c_str(), 1);
        snd_config_update_free_global();
        system.AddBackend(backend);
        stream = std::make_unique<KDWaveStream>(system);
        ASSERT_GE(stream->OutputDeviceNames().size(), 2u);
        ASSERT_EQ(stream->OutputDeviceNames()[1], "Default (ALSA)");
    }
    void TearDown() override {
        if (!savedHome.empty()) setenv("HOME", savedHome.c_str(), 1);
        snd_config_update_free_global();
        if (!home.empty()) std::filesystem::remove_all(home);
    }

    JackTestServer server;
    KDAlsaBackend backend;
    KDAudioSystem system;
    std::unique_ptr<KDWaveStream> stream;
    std::string home;
    std::string savedHome;
};

// Every 10 ms of what arrives, through the stream's converter, ALSA's ring and the server. A run
// the machine disturbed shows as an xrun of the device or of the server and is made again; a
// fault with neither is the stream's.
TEST_F(AlsaAt48kHz, A440HzToneArrivesAtItsTruePitchAndLevel) {
    ToneProcessor tone(440.0, 0.5);
    stream->SetOnProcess(&tone);
    stream->SetOutputDevices(0, 1);
    stream->SetOutputBufferSize(4096);
    WholeToneReport report;
    bool clean = false;
    for (int attempt = 0; attempt < kToneAttempts && !clean; ++attempt) {
        JackPortRecorder recorder(48000 * 6);
        ASSERT_TRUE(recorder.Open());
        stream->StartStream();
        EXPECT_EQ(stream->DeviceRate(), 48000);
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));
        const int xruns = stream->Xruns() + recorder.ServerXruns();
        stream->StopStream();
        std::string why;
        ASSERT_TRUE(CheckWholeTone(recorder.Take(), 440.0, 0.5, 48000.0, 3.5, report, why)) << why;
        clean = report.clean();
        if (!clean) {
            EXPECT_GT(xruns, 0) << "a fault nobody counted: " << report.describe();
        }
    }
    EXPECT_TRUE(clean) << report.describe();
    EXPECT_NEAR(report.meanPitch, 440.0, 0.05) << report.describe();
    EXPECT_EQ(stream->LastResult(), 0);
    stream->SetOnProcess(nullptr);
}

}  // namespace
}  // namespace vantrel::test
