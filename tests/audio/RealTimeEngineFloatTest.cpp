// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's cycle on float device buffers, as a device that runs it itself (JACK) calls it:
// the graph's samples go out unconverted, summed where outputs share a pair, limited to full
// scale, a NaN is silence, inputs come in unconverted, and nothing is allocated.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RealTimeEngineFixture.h"
#include "support/AudioThreadGuard.h"

namespace vantrel::test {
namespace {

class EngineFloat : public EngineTest {
protected:
    struct FloatBuffers {
        std::array<std::vector<float>, 8> out;
        std::array<std::vector<float>, 8> in;
        std::array<float*, 8> outPtr{};
        std::array<const float*, 8> inPtr{};
    };
    FloatBuffers floatBuffersFor() {
        FloatBuffers b;
        for (int s = 0; s < 8; ++s) {
            if (engine->WaveStream().OutputDeviceMask() >> s & 1) {
                b.out[s].assign(256 * engine->OutputMapping().channels[s], 9.0f);
                b.outPtr[s] = b.out[s].data();
            }
            if (engine->WaveStream().InputDeviceMask() >> s & 1) {
                b.in[s].assign(256 * engine->InputMapping().channels[s], 0.0f);
                b.inPtr[s] = b.in[s].data();
            }
        }
        return b;
    }
    void block(FloatBuffers& b) {
        engine->OnProcessFloat(engine->WaveStream(), b.inPtr.data(), 20000, 256, b.outPtr.data());
    }
};

TEST_F(EngineFloat, OutputsAreTheGraphsSamplesSummedPerPairAndLimitedToFullScale) {
    VTRealTimeEngine& e = make();
    e.SetOutDevice(0, kQuad);
    e.SetOutDevice(1, kQuad);
    e.SetOutDevice(2, kQuad);
    addOutput(0, 0.25f);
    addOutput(1, 3.0f);  // beyond full scale on both sides
    addOutput(2, 0.5f);  // shares SoundOut's pair
    e.MapDevices();
    FloatBuffers b = floatBuffersFor();
    block(b);
    const std::vector<float>& quad = b.out[0];
    for (int f = 0; f < 256; ++f) {
        // The sources give left `level` and right −level ÷ 2.
        ASSERT_EQ(quad[4 * f + 0], 0.75f) << f;
        ASSERT_EQ(quad[4 * f + 1], -0.375f) << f;
        ASSERT_EQ(quad[4 * f + 2], 1.0f) << f;
        ASSERT_EQ(quad[4 * f + 3], -1.0f) << f;
    }
    EXPECT_EQ(e.OutputMeter(0, 0), 0.75f);
    EXPECT_EQ(e.OutputMeter(2, 1), 0.375f);
    EXPECT_EQ(e.OutputMeter(1, 1), 1.0f);
}

TEST_F(EngineFloat, ANaNFromTheGraphIsSilence) {
    VTRealTimeEngine& e = make();
    e.SetOutDevice(0, kStereoA);
    addOutput(0, std::numeric_limits<float>::quiet_NaN());
    e.MapDevices();
    FloatBuffers b = floatBuffersFor();
    block(b);
    for (float v : b.out[0]) ASSERT_EQ(v, 0.0f);
}

TEST_F(EngineFloat, AnAuxInputReachesTheGraphUnconverted) {
    VTRealTimeEngine& e = make();
    e.SetOutDevice(1, kStereoA);
    e.SetInDevice(1, kInA);
    SGSignalProcessor* aux = addInput(1);
    {
        SGDynSigContext::Locked hold(context);
        SGSignalProcessor* out = pool.acquireOutput(1);
        out->setContext(&context);
        context.connect(hold, aux, 0, out, 0);
        context.connect(hold, aux, 1, out, 1);
    }
    e.MapDevices();
    FloatBuffers b = floatBuffersFor();
    for (int f = 0; f < 256; ++f) {
        b.in[0][2 * f] = 0.001f * f;
        b.in[0][2 * f + 1] = -0.003f * f;
    }
    block(b);
    for (int f = 0; f < 256; ++f) {
        ASSERT_EQ(b.out[0][2 * f], 0.001f * f) << f;
        ASSERT_EQ(b.out[0][2 * f + 1], -0.003f * f) << f;
    }
    EXPECT_EQ(e.InputMeter(1, 1), 0.003f * 255);
    FloatBuffers again = floatBuffersFor();
    block(again);  // warm
    EXPECT_NO_AUDIO_ALLOCATION(block(again));
}

}  // namespace
}  // namespace vantrel::test
