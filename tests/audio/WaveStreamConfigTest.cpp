// SPDX-License-Identifier: GPL-3.0-or-later
// Device lists and the configuration setters of the wave stream.
#include <gtest/gtest.h>

#include <future>
#include "SimulatedStream.h"

#include "audio/EWaveError.h"

namespace vantrel::test {
namespace {

using WaveStreamConfig = SimulatedStreamTest;

// OutputDeviceId maps a list index to a device id one lower, with index 0 ("(None)") giving -1.
// Channel counts are looked up by list index.
TEST_F(WaveStreamConfig, ListsNoneFirstAndOnlyDevicesThatStreamStereo44k) {
    EXPECT_EQ(stream->OutputDeviceNames(),
              (std::vector<std::string>{"(None)", "Sim Out", "Sim Quad"}));
    EXPECT_EQ(stream->InputDeviceNames(), (std::vector<std::string>{"(None)", "Sim In"}));
    EXPECT_EQ(stream->OutputDeviceId(0), -1);
    EXPECT_EQ(stream->OutputDeviceId(2), 1);
    EXPECT_EQ(stream->OutputDeviceChannelCount(1), 2);
    EXPECT_EQ(stream->OutputDeviceChannelCount(2), 4);
}

// A buffer size of 16384 holds 4096 frames, four per stereo 16-bit frame. 4096 frames at 44.1 kHz
// is 92.9 ms, reported as 93.
TEST_F(WaveStreamConfig, DefaultsGive4096FramesAnd93MsPeriods) {
    EXPECT_EQ(stream->OutputBufferCount(), 4);
    EXPECT_EQ(stream->OutputBufferSize(), 16384);
    EXPECT_EQ(stream->InputBufferCount(), 4);
    EXPECT_EQ(stream->InputBufferSize(), 16384);
    EXPECT_EQ(stream->OutputFrames(), 4096);
    EXPECT_EQ(stream->OutputPeriodMs(), 93);
    EXPECT_EQ(stream->InputPeriodMs(), 93);
    EXPECT_EQ(stream->OutputDeviceMask(), -1);
    EXPECT_EQ(stream->OutputDeviceChannels(5), 2);
    EXPECT_TRUE(stream->RampEnds());
    EXPECT_TRUE(stream->Overdrive());
}

struct LimitCase {
    int requested;
    int stored;
    // Lets gtest print each case as "requested -> stored" in its output.
    friend void PrintTo(const LimitCase& c, std::ostream* os) {
        *os << c.requested << " -> " << c.stored;
    }
};

class BufferSizeLimits : public SimulatedStreamTest,
                         public ::testing::WithParamInterface<LimitCase> {};

TEST_P(BufferSizeLimits, SizeIsAMultipleOfFourAndSmallSizesBecome128) {
    stream->SetOutputBufferSize(GetParam().requested);
    stream->SetInputBufferSize(GetParam().requested);
    EXPECT_EQ(stream->OutputBufferSize(), GetParam().stored);
    EXPECT_EQ(stream->InputBufferSize(), GetParam().stored);
}

// Sizes are rounded down to a multiple of four and then raised to at least 128. That is why 130
// and 131 both give 128, 4098 gives 4096, and 0 and negative values give 128.
INSTANTIATE_TEST_SUITE_P(Sizes, BufferSizeLimits,
                         ::testing::Values(LimitCase{100, 128}, LimitCase{124, 128},
                                           LimitCase{125, 128}, LimitCase{127, 128},
                                           LimitCase{130, 128}, LimitCase{131, 128},
                                           LimitCase{4098, 4096}, LimitCase{16387, 16384},
                                           LimitCase{0, 128}, LimitCase{-4000, 128},
                                           // A damaged setting cannot ask for gigabytes.
                                           LimitCase{1 << 30, KDWaveStream::kMaxBufferSize}));

class BufferCountLimits : public SimulatedStreamTest,
                          public ::testing::WithParamInterface<LimitCase> {};

// Counts are clamped to 1..16: 0 and -3 give 1, and 20 gives 16.
TEST_P(BufferCountLimits, CountIsLimitedTo1To16) {
    stream->SetOutputBufferCount(GetParam().requested);
    stream->SetInputBufferCount(GetParam().requested);
    EXPECT_EQ(stream->OutputBufferCount(), GetParam().stored);
    EXPECT_EQ(stream->InputBufferCount(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Counts, BufferCountLimits,
                         ::testing::Values(LimitCase{0, 1}, LimitCase{-3, 1}, LimitCase{1, 1},
                                           LimitCase{6, 6}, LimitCase{16, 16}, LimitCase{20, 16}));

// The output list has three entries, so 2 ("Sim Quad") is kept and 3 falls back to 0 ("(None)"). A
// negative input index does the same.
TEST_F(WaveStreamConfig, DeviceIndexBeyondTheListBecomesNone) {
    stream->SetOutputDevices(0, 2);
    EXPECT_EQ(stream->OutputDevices(0), 2);
    stream->SetOutputDevices(0, 3);
    EXPECT_EQ(stream->OutputDevices(0), 0);
    stream->SetInputDevices(1, -1);
    EXPECT_EQ(stream->InputDevices(1), 0);
}

TEST_F(WaveStreamConfig, ChangesWhileRunningRestartOnlyWhenSomethingChanged) {
    UseOutput();
    stream->SetOutputBufferSize(4096);
    stream->StartStream();
    ASSERT_EQ(sim.OpenCount(kOut, 0), 1);

    // Every setter here receives the value already in force (4097 rounds down to 4096), so none
    // may reopen the device.
    stream->SetOutputBufferSize(4097);  // still 4096: nothing happens
    stream->SetOutputBufferCount(4);
    stream->SetOutputDevices(0, 1);
    stream->SetOutputDeviceChannels(0, 2);
    stream->SetOutputDeviceMask(-1);
    EXPECT_EQ(sim.OpenCount(kOut, 0), 1);

    // A real change stops the stream (with its fade-out) and starts it again.
    auto restart = std::async(std::launch::async, [&] { stream->SetOutputBufferCount(3); });
    while (restart.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
        sim.Advance(frames());
    }
    restart.get();
    EXPECT_TRUE(stream->Running());
    EXPECT_EQ(sim.OpenCount(kOut, 0), 2);
    EXPECT_EQ(stream->OutputBufferCount(), 3);
}

// The input size is set below the output size before starting; starting raises it to 8192.
TEST_F(WaveStreamConfig, StartRaisesTheInputSizeToTheOutputSize) {
    stream->SetInputBufferSize(4096);
    stream->SetOutputBufferSize(8192);
    UseOutput();
    stream->StartStream();
    EXPECT_EQ(stream->InputBufferSize(), 8192);
}

}  // namespace
}  // namespace vantrel::test
