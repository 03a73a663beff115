// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "wave/VTWaveFileInfo.h"

// Fills a function table with a sound file: resampled to the system rate by linear
// interpolation and mixed to mono. `table` holds `size` entries plus the guard entry at
// table[size]. The file is probed into `info` first; when it is not good the table is left as
// it was and false is returned. Entries past the end of the sound, the guard included, become 0.
// Mono and stereo files are converted; a 16-bit WAV file with more channels probes good but
// loads as silence, since no mix is defined for it, and any other file keeps its first two
// channels (VTSoundFileReader). The caller bounds its playback by info.frames.
bool loadWaveIntoTable(float* table, std::uint32_t size, const std::string& fileName,
                       VTWaveFileInfo& info);
