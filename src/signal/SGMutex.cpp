// SPDX-License-Identifier: GPL-3.0-or-later
#include "signal/SGMutex.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// A failure here is a broken invariant (a lock not held, a mutex destroyed while held), never
// something a user can cause: stop rather than go on without the lock.
void check(int result, const char* what) {
    if (result == 0) return;
    std::fprintf(stderr, "the signal context's lock: %s failed (%d)\n", what, result);
    std::abort();
}

}  // namespace

SGMutex::SGMutex() {
    pthread_mutexattr_t attributes;
    check(pthread_mutexattr_init(&attributes), "pthread_mutexattr_init");
    check(pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE), "settype");
    check(pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT), "setprotocol");
    check(pthread_mutex_init(&mutex_, &attributes), "pthread_mutex_init");
    pthread_mutexattr_destroy(&attributes);
}

SGMutex::~SGMutex() { pthread_mutex_destroy(&mutex_); }

void SGMutex::lock() { check(pthread_mutex_lock(&mutex_), "pthread_mutex_lock"); }

void SGMutex::unlock() { check(pthread_mutex_unlock(&mutex_), "pthread_mutex_unlock"); }

bool SGMutex::try_lock() {
    const int result = pthread_mutex_trylock(&mutex_);
    if (result == EBUSY) return false;
    check(result, "pthread_mutex_trylock");
    return true;
}
