// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#ifdef VANTREL_TSAN
// ThreadSanitizer's runtime has these; GCC 12's header does not declare them.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

// The tests' own JACK clients share port buffers (audio and MIDI) with the program's client.
// JACK orders the clients of a cycle through its own wake-ups in shared memory, which
// ThreadSanitizer cannot see; and when a cycle runs late (under ThreadSanitizer most do), JACK
// may start the program's next cycle on a buffer a test client is still reading or writing:
// JACK's own overlap, counted as an xrun, which the tone checks already allow for.
// ThreadSanitizer is told to look away from the test client's side of the buffer only; the
// program's accesses are still watched.
class JackTestBufferAccess {
public:
    JackTestBufferAccess() {
#ifdef VANTREL_TSAN
        __tsan_ignore_thread_begin();
#endif
    }
    ~JackTestBufferAccess() {
#ifdef VANTREL_TSAN
        __tsan_ignore_thread_end();
#endif
    }
    JackTestBufferAccess(const JackTestBufferAccess&) = delete;
    JackTestBufferAccess& operator=(const JackTestBufferAccess&) = delete;
};
