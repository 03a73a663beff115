// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/KDAudioBackend.h"

#include "platform/audio/KDAudioError.h"

// The default for backends that take queued buffers: every call fails with the bad-device-id code
// and its plain text, and `device` is left untouched.
int KDAudioBackend::OpenCycle(int, int, KDCycleClient&, const KDWaveClock&,
                              std::unique_ptr<KDCycleDevice>&, std::string& error) {
    error = KDAudioErrorText(KDAudioErrBadDeviceId);
    return KDAudioErrBadDeviceId;
}
