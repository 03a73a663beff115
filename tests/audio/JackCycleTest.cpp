// The engine's cycle inside JACK's process callback, through a JACK server that the test runs
// itself (dummy driver) at several rates and periods, recorded by a JACK client of the test at
// the server's rate: the tone must arrive at its true pitch and level whatever the server runs
// at, and the play time handed to the processor must match when the block is heard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <numbers>
#include <thread>

#include "SoundServers.h"
#include "ToneCheck.h"
#include "audio/EWaveError.h"
#include "audio/KDWaveStream.h"
#include "platform/audio/KDJackBackend.h"

namespace vantrel::test {
namespace {

// A tone that also notes how far ahead of the clock each block's play time lies.
class TimedTone : public ToneProcessor {
public:
    TimedTone(const KDWaveClock& clock) : ToneProcessor(440.0, 0.5), clock_(clock) {}
    void OnProcessFloat(KDWaveStream& stream, const float* const* in, std::uint32_t playTime,
                        int frames, float* const* out) override {
        const auto ahead = static_cast<std::int32_t>(playTime - clock_.TimeMs());
        minAhead_.store(std::min(minAhead_.load(), ahead));
        maxAhead_.store(std::max(maxAhead_.load(), ahead));
        blocks_.fetch_add(1);
        ToneProcessor::OnProcessFloat(stream, in, playTime, frames, out);
    }
    std::atomic<std::int32_t> minAhead_{INT32_MAX};
    std::atomic<std::int32_t> maxAhead_{INT32_MIN};
    std::atomic<int> blocks_{0};

private:
    const KDWaveClock& clock_;
};

struct ServerSetting {
    int rate;
    int period;
};

class JackCycle : public ::testing::TestWithParam<ServerSetting> {
protected:
    void SetUp() override {
        std::string why;
        if (!server.Start(why, GetParam().rate, GetParam().period)) GTEST_SKIP() << why;
        system.AddBackend(backend);
        for (int attempt = 0; attempt < 20; ++attempt) {
            stream = std::make_unique<KDWaveStream>(system);
            if (stream->OutputDeviceNames().size() == 2) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "the JACK server runs but no JACK device is listed";
    }

    JackTestServer server;
    KDJackBackend backend;
    KDAudioSystem system;
    std::unique_ptr<KDWaveStream> stream;
};

TEST_P(JackCycle, A440HzToneArrivesAtItsTruePitchAndLevel) {
    const ServerSetting setting = GetParam();
    TimedTone tone(system.clock());
    stream->SetOnProcess(&tone);
    stream->SetOutputDevices(0, 1);
    ToneReport report;
    std::string why;
    bool complete = false;
    for (int attempt = 0; attempt < kToneAttempts; ++attempt) {
        stream->StartStream();
        EXPECT_TRUE(stream->RunsCycle());
        EXPECT_EQ(stream->DeviceRate(), setting.rate);
        JackPortRecorder recorder(static_cast<std::size_t>(setting.rate) * 4);
        ASSERT_TRUE(recorder.Open("Vantrel:SoundOut L"));
        std::this_thread::sleep_for(std::chrono::milliseconds(2800));
        const std::vector<float> recorded = recorder.Take();
        stream->StopStream();
        complete = CheckTone(recorded, 0.3, 2.0, report, why, setting.rate);
        const bool clean = complete && report.quietestPeak > 0.45 && report.largestStep < 0.08;
        if (clean) break;  // a busy machine may drop a period now and then: try again
    }
    ASSERT_TRUE(complete) << why;
    SCOPED_TRACE(report.describe());
    EXPECT_NEAR(report.frequency, 440.0, 0.5);
    EXPECT_NEAR(report.rms, 0.5 / std::numbers::sqrt2, 0.01);
    EXPECT_GT(report.quietestPeak, 0.45);
    // One sample step of a 440 Hz sine at 0.5 at 44100 Hz is at most 0.0314.
    EXPECT_LT(report.largestStep, 0.05);
    EXPECT_EQ(stream->LastResult(), 0);
    stream->SetOnProcess(nullptr);
}

TEST_P(JackCycle, PlayTimesLieAheadByTheOutputLatency) {
    const ServerSetting setting = GetParam();
    TimedTone tone(system.clock());
    stream->SetOnProcess(&tone);
    stream->SetOutputDevices(0, 1);
    stream->StartStream();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double latency = stream->OutputLatencyMs();
    stream->StopStream();
    stream->SetOnProcess(nullptr);
    ASSERT_GT(tone.blocks_.load(), 10);
    // The server's latency plus at most one block in the FIFO and the converter's delay.
    const double periodMs = 1000.0 * setting.period / setting.rate;
    EXPECT_GE(latency, periodMs - 1.0);
    EXPECT_LT(latency, 2 * periodMs + 256 * 1000.0 / 44100 + 3.0);
    // Every block sounds after it is made, and no later than the latency reported.
    EXPECT_GE(tone.minAhead_.load(), 0);
    EXPECT_LE(tone.maxAhead_.load(), latency + periodMs + 2.0);
}

INSTANTIATE_TEST_SUITE_P(Servers, JackCycle,
                         ::testing::Values(ServerSetting{48000, 256}, ServerSetting{44100, 64},
                                           ServerSetting{96000, 1024}),
                         [](const auto& info) {
                             return std::to_string(info.param.rate) + "Hz" +
                                    std::to_string(info.param.period) + "Frames";
                         });

}  // namespace
}  // namespace vantrel::test
