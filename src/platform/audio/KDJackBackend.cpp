// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/KDJackBackend.h"

#include <jack/jack.h>

#include "platform/audio/KDAudioError.h"
#include "platform/audio/KDJackCycleDevice.h"

namespace {
// libjack reports every failed connection attempt on stderr; the program reports for itself.
void silentJack(const char*) {}
}  // namespace

KDJackBackend::KDJackBackend() {
    jack_set_error_function(silentJack);
    jack_set_info_function(silentJack);
}

std::vector<KDAudioDeviceInfo> KDJackBackend::Devices(KDAudioDirection) {
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("Vantrel probe", JackNoStartServer, &status);
    if (!probe) return {};
    jack_client_close(probe);
    // Any server rate will do: the stream converts at the boundary.
    return {KDAudioDeviceInfo{"JACK", kChannels, true}};
}

int KDJackBackend::Open(KDAudioDirection, int, const KDWaveFormat&, KDAudioDeviceClient&,
                        const KDWaveClock&, std::unique_ptr<KDAudioDevice>&, std::string& error) {
    error = KDAudioComposeError(KDAudioErrBadDeviceId, "JACK runs the program's cycle itself");
    return KDAudioErrBadDeviceId;
}

int KDJackBackend::OpenCycle(int outputChannels, int inputChannels, KDCycleClient& client,
                             const KDWaveClock& clock, std::unique_ptr<KDCycleDevice>& device,
                             std::string& error) {
    if (outputChannels < 0 || outputChannels > kChannels || inputChannels < 0 ||
        inputChannels > kChannels) {
        error = KDAudioErrorText(KDAudioErrBadFormat);
        return KDAudioErrBadFormat;
    }
    // The caller holds the device before it opens: its first cycle, which may begin before
    // Open returns, may already ask the caller for it (the engine asks for its latency).
    device = std::make_unique<KDJackCycleDevice>(outputChannels, inputChannels, client, clock,
                                                 connections_, naming_);
    if (int code = static_cast<KDJackCycleDevice&>(*device).Open(error)) {
        device.reset();
        return code;
    }
    return KDAudioOk;
}

std::string KDJackBackend::PortName(KDAudioDirection direction, int channel) {
    const int pair = channel / 2;
    std::string name;
    if (direction == KDAudioDirection::Output) {
        name = pair == 0 ? "SoundOut" : "AuxOut" + std::to_string(pair);
    } else {
        name = pair == 0 ? "SoundIn" : "AuxIn" + std::to_string(pair);
    }
    return name + (channel % 2 == 0 ? " L" : " R");
}

std::string KDJackBackend::ClientNameProblem(const std::string& name, const std::string& suffix) {
    // jack_client_name_size() counts the terminating zero.
    const std::size_t longest =
        static_cast<std::size_t>(jack_client_name_size()) - 1 - suffix.size();
    if (name.empty()) return "is empty";
    if (name.size() > longest) return "is longer than " + std::to_string(longest) + " characters";
    // JACK writes a port's full name as "client:port".
    if (name.find(':') != std::string::npos) return "holds a \":\"";
    return {};
}
