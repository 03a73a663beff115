// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vantrel::test {

// PipeWire's own ALSA plug-in (Debian's pipewire-alsa), the default device of a PipeWire
// desktop. Debian 12's package conflicts with pulseaudio, which the PulseAudio tests need, so
// where it is not installed the package of the installed PipeWire's version is fetched once
// with apt-get and unpacked (not installed) into a folder of the build tree, from which a
// private ALSA configuration loads it.
class PipeWireAlsaPlugin {
public:
    // Finds the plug-in, installed or unpacked into `folder`, fetching it when neither is there.
    // False with the reason when it cannot be had (no network, no apt-get, another version).
    bool Find(const std::string& folder, std::string& why);
    // The PCM module that ALSA loads for "type pipewire".
    const std::string& pcmModule() const { return pcm_; }
    // An .asoundrc routing ALSA's default device through this module.
    std::string alsaConfiguration() const;

private:
    bool Unpack(const std::string& folder, const std::string& version, std::string& why);
    static std::string FindModule(const std::string& root, const std::string& name);
    std::string pcm_;
    std::string ctl_;
};

}  // namespace vantrel::test
