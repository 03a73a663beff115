// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pthread.h>

// The signal context's lock. Recursive: the audio thread holds it for a whole device buffer
// and processBlock takes it again for each block inside.
//
// Priority-inheriting: while the audio thread waits for it, whoever holds it (the window's
// thread during an edit, a normal-priority thread) runs at the audio thread's priority, so
// no thread of middling priority can keep the holder, and with it the audio, waiting.
class SGMutex {
public:
    SGMutex();
    ~SGMutex();
    SGMutex(const SGMutex&) = delete;
    SGMutex& operator=(const SGMutex&) = delete;

    // Any thread; the audio thread may wait here only for an edit in progress.
    void lock();
    void unlock();
    bool try_lock();

private:
    pthread_mutex_t mutex_;
};
