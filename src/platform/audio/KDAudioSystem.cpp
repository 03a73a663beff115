// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/KDAudioSystem.h"

#include "platform/audio/KDAlsaBackend.h"
#include "platform/audio/KDAudioError.h"
#include "platform/audio/KDJackBackend.h"
#include "platform/audio/KDNullBackend.h"

KDAudioSystem::KDAudioSystem(const KDWaveClock& clock) : clock_(clock) {}

// The raw pointer is recorded before the move, so backends_ keeps the order of addition across
// owned and borrowed backends alike, while owned_ only keeps the owned ones alive.
void KDAudioSystem::AddBackend(std::unique_ptr<KDAudioBackend> backend) {
    backends_.push_back(backend.get());
    owned_.push_back(std::move(backend));
}

// The caller must keep this backend alive for as long as this system may list or open its devices.
void KDAudioSystem::AddBackend(KDAudioBackend& backend) { backends_.push_back(&backend); }

// Each backend's devices follow the previous backend's, each keeping its index in its own list.
// Example: ALSA with two outputs, then JACK with one, gives indices 0, 1, 0.
std::vector<KDAudioSystem::Entry> KDAudioSystem::Devices(KDAudioDirection direction) const {
    std::vector<Entry> entries;
    for (KDAudioBackend* backend : backends_) {
        auto devices = backend->Devices(direction);
        for (int i = 0; i < static_cast<int>(devices.size()); ++i) {
            entries.push_back(Entry{devices[i], backend, i});
        }
    }
    return entries;
}

int KDAudioSystem::Open(KDAudioDirection direction, const Entry& entry, const KDWaveFormat& format,
                        KDAudioDeviceClient& client, std::unique_ptr<KDAudioDevice>& device,
                        std::string& error) const {
    // A default-constructed Entry has no backend; it is refused with the bad-device-id code rather
    // than dereferenced.
    if (!entry.backend) {
        error = KDAudioErrorText(KDAudioErrBadDeviceId);
        return KDAudioErrBadDeviceId;
    }
    // The backend is handed this system's clock, so its devices time buffers on the stream's
    // scale.
    return entry.backend->Open(direction, entry.index, format, client, clock_, device, error);
}

namespace {
KDJackBackend* defaultJack = nullptr;
}  // namespace

KDAudioSystem& KDAudioSystem::Default() {
    // Built once, on the first call, and never freed. The backends go in as ALSA, JACK, then Null,
    // and Devices lists them in that order.
    static KDAudioSystem* system = [] {
        auto* s = new KDAudioSystem();
        s->AddBackend(std::make_unique<KDAlsaBackend>());
        auto jack = std::make_unique<KDJackBackend>();
        // The pointer is taken before the move hands ownership to the system, which keeps the
        // object alive.
        defaultJack = jack.get();
        s->AddBackend(std::move(jack));
        s->AddBackend(std::make_unique<KDNullBackend>());
        return s;
    }();
    return *system;
}

KDJackBackend& KDAudioSystem::DefaultJack() {
    // Called first so that defaultJack is set before it is dereferenced.
    Default();
    return *defaultJack;
}
