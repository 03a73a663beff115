// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "audio/VTRealTimeEngine.h"

namespace vantrel::test {

// The engine on a JACK server the test has just started, which the audio system may list only
// a moment later: tried for up to two seconds until the JACK device is listed beside the null
// device. Every logical input and output is then off but output 0, on the JACK device. Empty
// when the device never showed.
inline std::unique_ptr<VTRealTimeEngine> makeJackEngine(KDAudioSystem& system,
                                                        VTIOContraptionPool& pool,
                                                        VTSettingsStore& settings,
                                                        KDMidiDriver& midiDriver,
                                                        VTMidiControlServer& midiServer,
                                                        SGDynSigContext* context) {
    std::unique_ptr<VTRealTimeEngine> engine;
    for (int attempt = 0; attempt < 20 && !engine; ++attempt) {
        engine = std::make_unique<VTRealTimeEngine>(system, pool, settings, midiDriver,
                                                   midiServer, context);
        if (engine->WaveStream().OutputDeviceNames().size() != 2) {
            engine.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (!engine) return nullptr;
    for (int i = 0; i < VTRealTimeEngine::kLogicalCount; ++i) {
        engine->SetInDevice(i, 0);
        engine->SetOutDevice(i, 0);
    }
    engine->SetOutDevice(0, 1);
    return engine;
}

}  // namespace vantrel::test
