// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/KDNullBackend.h"

#include "platform/audio/KDAudioError.h"
#include "platform/audio/KDPacedDevice.h"

namespace {
constexpr int kNullChannels = 2;
}

// Exactly one device per direction, so 0 is the only index Open accepts; only the name differs
// between output and input.
std::vector<KDAudioDeviceInfo> KDNullBackend::Devices(KDAudioDirection direction) {
    const char* name = direction == KDAudioDirection::Output ? "Null Output" : "Null Input";
    return {KDAudioDeviceInfo{name, kNullChannels, true}};
}

int KDNullBackend::Open(KDAudioDirection direction, int index, const KDWaveFormat& format,
                        KDAudioDeviceClient& client, const KDWaveClock& clock,
                        std::unique_ptr<KDAudioDevice>& device, std::string& error) {
    // The index is checked before the format, so a bad index reports the device error even when
    // the format is also bad.
    if (index != 0) {
        error = KDAudioErrorText(KDAudioErrBadDeviceId);
        return KDAudioErrBadDeviceId;
    }
    // Only 16-bit mono or stereo passes, since kNullChannels is 2.
    if (format.channels < 1 || format.channels > kNullChannels || format.bitsPerSample != 16) {
        error = KDAudioErrorText(KDAudioErrBadFormat);
        return KDAudioErrBadFormat;
    }
    auto paced = std::make_unique<KDPacedDevice>(direction, format, client, clock);
    // The pacing thread starts before ownership passes to the caller, so frames are already moving
    // when Open returns.
    paced->Begin();
    device = std::move(paced);
    return KDAudioOk;
}
