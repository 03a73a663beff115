// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/KDAudioDevice.h"
#include "platform/audio/KDCycleDevice.h"
#include "platform/audio/KDAudioDeviceInfo.h"
#include "platform/audio/KDWaveFormat.h"

class KDWaveClock;

// One source of wave devices (ALSA, JACK, the null pair, the simulated devices of the tests).
class KDAudioBackend {
public:
    virtual ~KDAudioBackend() = default;

    // The devices of one direction, in the order the user should see them.
    virtual std::vector<KDAudioDeviceInfo> Devices(KDAudioDirection direction) = 0;

    // Opens device `index` of Devices(direction). On failure returns the code and puts the
    // backend's explanation in `error`.
    virtual int Open(KDAudioDirection direction, int index, const KDWaveFormat& format,
                     KDAudioDeviceClient& client, const KDWaveClock& clock,
                     std::unique_ptr<KDAudioDevice>& device, std::string& error) = 0;

    // True for a backend whose devices call the program (JACK) instead of taking queued buffers:
    // the stream then opens one cycle device for all its inputs and outputs with OpenCycle.
    virtual bool RunsCycle() const { return false; }
    // Opens the backend's cycle device with the given channel counts (0 = none that way).
    // `device` holds it before its first cycle begins, and nothing when the open fails.
    virtual int OpenCycle(int outputChannels, int inputChannels, KDCycleClient& client,
                          const KDWaveClock& clock, std::unique_ptr<KDCycleDevice>& device,
                          std::string& error);
};
