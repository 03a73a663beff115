// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#ifdef VANTREL_TSAN
#include <sanitizer/tsan_interface.h>
#endif

// A JACK port's buffer lies in the server's shared memory, and a connected output and input
// share one: the server runs the writing client's cycle before the reading client's and wakes
// each through futexes in libjack and the server, which ThreadSanitizer cannot see. Every JACK
// process callback marks each port buffer it touches as taken when it starts and given when it
// ends, so that order is visible to it; in any other build these do nothing.
// Both run on the JACK process thread.
inline void KDJackBufferTaken(const void* buffer) {
#ifdef VANTREL_TSAN
    __tsan_acquire(const_cast<void*>(buffer));
#else
    (void)buffer;
#endif
}

inline void KDJackBufferGiven(const void* buffer) {
#ifdef VANTREL_TSAN
    __tsan_release(const_cast<void*>(buffer));
#else
    (void)buffer;
#endif
}
