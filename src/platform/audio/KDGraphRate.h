// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rate the program's graph runs at, so the rate every device exchanges frames with the program
// at; a device that runs at another rate converts at its own boundary. It is SGSampleRate, named
// again because the platform sits below the signal layer; the audio layer checks the two agree.
inline constexpr int KDGraphRate = 44100;
