// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTMidiControlClient.h"

#include "control/VTMidiControlServer.h"

VTMidiControlClient::VTMidiControlClient(VTMidiControlServer& server) : server_(&server) {}

// Delegates to the constructor above with the program's global server.
VTMidiControlClient::VTMidiControlClient() : VTMidiControlClient(VTMidiControlServer::global()) {}

// Unregisters here as well, so a derived class that does not clear its source still leaves the
// server.
VTMidiControlClient::~VTMidiControlClient() { clearSource(); }

void VTMidiControlClient::receive(int) {}

bool VTMidiControlClient::isValidSource(int type, int channel, int number) {
    // Type 0 means no source and is valid whatever the channel and number.
    if (type == 0) return true;
    if (channel < 0 || channel > 15) return false;
    switch (type) {
        case VTMidiControlServer::kControlChange7:
            // This matches dispatch, which ignores controllers 98 and above.
            return number >= 0 && number <= 97;
        case VTMidiControlServer::kControlChange14:
            // Controller 0 ... 31 stands for the pair with controller 32 ... 63.
            return number >= 0 && number <= 31;
        case VTMidiControlServer::kProgramChange:
        case VTMidiControlServer::kChannelPressure:
        case VTMidiControlServer::kPitchBend:
            return true;
        default:
            return false;
    }
}

int VTMidiControlClient::controlKey() const {
    if (source_.type == 0) return -1;
    return VTMidiControlServer::controlKey(source_.type, source_.channel, source_.number);
}

bool VTMidiControlClient::setSource(int type, int channel, int number) {
    const bool valid = isValidSource(type, channel, number);
    // The old key is computed from source_ before source_ changes, so the old registration is
    // removed even when the new source is invalid.
    if (source_.type != 0 && server_ != nullptr) server_->unregisterClient(controlKey(), this);
    if (!valid || type == 0) {
        source_ = VTMidiSource{};
        return valid;
    }
    const bool numbered = type == VTMidiControlServer::kControlChange7 ||
                          type == VTMidiControlServer::kControlChange14;
    // Types without a number store 0: setSource(kPitchBend, 2, 40) stores number 0, giving key
    // (0xE0 | 2) * 256 = 57856, the key dispatch uses for a pitch bend with status 0xE2.
    source_ = VTMidiSource{static_cast<std::uint8_t>(type), channel, numbered ? number : 0};
    if (server_ != nullptr) server_->registerClient(controlKey(), this);
    return true;
}

void VTMidiControlClient::serverGone(VTMidiControlServer* server) {
    // After this, setSource no longer calls that server.
    if (server_ == server) server_ = nullptr;
}
