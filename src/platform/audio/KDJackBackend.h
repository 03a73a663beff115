// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/KDAudioBackend.h"
#include "platform/audio/KDJackCycleDevice.h"

// JACK: while a JACK server runs, at whatever rate, one device per direction ("JACK"), whose
// channels are JACK ports named after the program's logical inputs and outputs ("SoundOut L",
// "SoundOut R", "AuxOut1 L" ...). JACK calls the program: the stream opens one cycle device
// (KDJackCycleDevice) for every input and output and the graph runs in JACK's process callback.
// PipeWire users reach it through pipewire-jack.
class KDJackBackend : public KDAudioBackend {
public:
    static constexpr int kChannels = 16;  // eight stereo pairs

    KDJackBackend();

    std::vector<KDAudioDeviceInfo> Devices(KDAudioDirection direction) override;
    // JACK takes no queued buffers: always fails. The stream uses OpenCycle.
    int Open(KDAudioDirection direction, int index, const KDWaveFormat& format,
             KDAudioDeviceClient& client, const KDWaveClock& clock,
             std::unique_ptr<KDAudioDevice>& device, std::string& error) override;
    bool RunsCycle() const override { return true; }
    int OpenCycle(int outputChannels, int inputChannels, KDCycleClient& client,
                  const KDWaveClock& clock, std::unique_ptr<KDCycleDevice>& device,
                  std::string& error) override;

    // The port name of one channel: pair p is logical input or output p.
    static std::string PortName(KDAudioDirection direction, int channel);

    // The client's name and whether a first start connects its ports ("--jack-name",
    // "--no-autoconnect"); they apply from the next start of audio.
    void SetNaming(const KDJackCycleDevice::Naming& naming) { naming_ = naming; }
    const KDJackCycleDevice::Naming& ClientNaming() const { return naming_; }
    // What is wrong with a client name that leaves room for `suffix` (" MIDI", the MIDI
    // ports' client) behind it; empty when it will do.
    static std::string ClientNameProblem(const std::string& name, const std::string& suffix);

private:
    KDJackCycleDevice::Connections connections_;
    KDJackCycleDevice::Naming naming_;
};
