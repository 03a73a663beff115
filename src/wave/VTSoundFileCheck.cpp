// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave/VTSoundFileCheck.h"

#include "wave/VTSharedSoundFilePaths.h"
#include "wave/VTWaveFileInfo.h"

std::string soundFileProblem(const std::string& storedName) {
    if (storedName.empty()) return {};
    VTWaveFileInfo info;
    if (!probeWaveFile(resolveSharedSoundFileName(storedName.c_str()), info))
        return describeWaveProblem(info);
    // Readable, but a player would play nothing of it.
    if (info.frames == 0) return "it holds no sound";
    return {};
}
