// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/AudioThreadGuard.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#ifdef VANTREL_TSAN
#include <gtest/gtest.h>
#endif

namespace {

// Plain thread-locals of trivial type: reading them never allocates.
thread_local int armed = 0;
// The counters only grow and are never reset; each guard keeps its starting values and reports the
// difference. `armed` counts the live guards on this thread, so nested guards keep counting until
// the outermost one ends. Being thread_local, the counters see only the thread doing the work.
thread_local long allocationCount = 0;
thread_local long freeCount = 0;
thread_local long lockCount = 0;
thread_local long fileOpenCount = 0;
thread_local long fileReadCount = 0;

// ThreadSanitizer brings its own allocator and wraps the lock and file functions to follow
// which thread holds what; replacing them here would hide every lock from it. Under it the
// guard counts nothing, and a test that arms one is reported as skipped (it still runs, so
// its threads are still watched for races).
#ifndef VANTREL_TSAN
void* countedAlloc(std::size_t size) {
    // Counted only while a guard on this thread is armed. A zero size asks malloc for one byte, so
    // operator new still gets a distinct non-null pointer. A failed malloc becomes bad_alloc, as
    // operator new requires.
    if (armed) ++allocationCount;
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* countedAlignedAlloc(std::size_t size, std::align_val_t align) {
    if (armed) ++allocationCount;
    std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment. For example, size 10 with
    // alignment 32 gives (10+31)/32*32 = 32. Size 0 rounds to 0 and falls back to one alignment
    // unit.
    std::size_t rounded = (size + a - 1) / a * a;
    void* p = std::aligned_alloc(a, rounded ? rounded : a);
    if (!p) throw std::bad_alloc();
    return p;
}

void countedFree(void* p) {
    // Deleting null does nothing, so it returns before counting and is never reported as a free.
    if (!p) return;
    if (armed) ++freeCount;
    std::free(p);
}

using LockFn = int (*)(pthread_mutex_t*);

// dlsym with RTLD_NEXT finds the next definition after this binary's override, the C library's, so
// the wrapper can forward to it. The static runs the look-up once per function.
LockFn realLock() {
    static LockFn fn = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    return fn;
}

LockFn realTryLock() {
    static LockFn fn = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));
    return fn;
}

using OpenFn = FILE* (*)(const char*, const char*);

// The other resolvers follow the same pattern. fopen64 and fseeko64 are the large-file entry
// points, hooked as well so calls through either name are counted.
OpenFn realFopen() {
    static OpenFn fn = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "fopen"));
    return fn;
}

OpenFn realFopen64() {
    static OpenFn fn = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "fopen64"));
    return fn;
}

using ReadFn = std::size_t (*)(void*, std::size_t, std::size_t, FILE*);

ReadFn realFread() {
    static ReadFn fn = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "fread"));
    return fn;
}

using SeekFn = int (*)(FILE*, off_t, int);

SeekFn realFseeko() {
    static SeekFn fn = reinterpret_cast<SeekFn>(dlsym(RTLD_NEXT, "fseeko"));
    return fn;
}

using Seek64Fn = int (*)(FILE*, off64_t, int);

Seek64Fn realFseeko64() {
    static Seek64Fn fn = reinterpret_cast<Seek64Fn>(dlsym(RTLD_NEXT, "fseeko64"));
    return fn;
}

// Resolve them before any test arms a guard, so the look-up never runs inside a measured block.
const bool resolvedEarly = realLock() && realTryLock() && realFopen() && realFopen64() &&
                           realFread() && realFseeko() && realFseeko64();

#endif

}  // namespace

#ifndef VANTREL_TSAN

// Replaces the C library's symbol for the whole test binary: it counts, then forwards, so locking
// behaves as before. Unlock is not hooked, so a lock-unlock pair counts once.
extern "C" int pthread_mutex_lock(pthread_mutex_t* m) {
    if (armed) ++lockCount;
    return realLock()(m);
}

// A try-lock counts as a lock whether or not it succeeds.
extern "C" int pthread_mutex_trylock(pthread_mutex_t* m) {
    if (armed) ++lockCount;
    return realTryLock()(m);
}

extern "C" FILE* fopen(const char* path, const char* mode) {
    if (armed) ++fileOpenCount;
    return realFopen()(path, mode);
}

extern "C" FILE* fopen64(const char* path, const char* mode) {
    if (armed) ++fileOpenCount;
    return realFopen64()(path, mode);
}

extern "C" std::size_t fread(void* buffer, std::size_t size, std::size_t n, FILE* stream) {
    if (armed) ++fileReadCount;
    return realFread()(buffer, size, n, stream);
}

// Seeks are counted in fileReadCount together with reads.
extern "C" int fseeko(FILE* stream, off_t offset, int whence) {
    if (armed) ++fileReadCount;
    return realFseeko()(stream, offset, whence);
}

extern "C" int fseeko64(FILE* stream, off64_t offset, int whence) {
    if (armed) ++fileReadCount;
    return realFseeko64()(stream, offset, whence);
}

// Every allocating form of new goes through the counting helpers. The nothrow forms catch the
// bad_alloc and return nullptr instead.
void* operator new(std::size_t size) { return countedAlloc(size); }
void* operator new[](std::size_t size) { return countedAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try { return countedAlloc(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try { return countedAlloc(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return countedAlignedAlloc(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAlignedAlloc(size, a); }
// Every delete, sized or aligned, releases with free, which also takes memory from aligned_alloc,
// so size and alignment go unused.
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { countedFree(p); }
#endif  // VANTREL_TSAN

namespace vantrel::test {

// Snapshots this thread's counters before arming, so the accessors report only what happens after
// construction.
AudioThreadGuard::AudioThreadGuard()
    : startAllocations_(allocationCount),
      startFrees_(freeCount),
      startLocks_(lockCount),
      startFileOpens_(fileOpenCount),
      startFileReads_(fileReadCount) {
    ++armed;
#ifdef VANTREL_TSAN
    // Recorded, not returned: the test goes on, and passes as skipped unless something fails.
    GTEST_MESSAGE_("the audio-thread guard counts nothing under ThreadSanitizer, which replaces "
                   "the allocator and the lock functions itself",
                   ::testing::TestPartResult::kSkip);
#endif
}

// Decrements rather than clearing, so an outer guard on the same thread stays armed.
AudioThreadGuard::~AudioThreadGuard() { --armed; }

// Example: 12 allocations counted at construction and 15 now give 3. Under ThreadSanitizer nothing
// is counted and every accessor returns 0.
long AudioThreadGuard::allocations() const { return allocationCount - startAllocations_; }
long AudioThreadGuard::frees() const { return freeCount - startFrees_; }
long AudioThreadGuard::locks() const { return lockCount - startLocks_; }
long AudioThreadGuard::fileOpens() const { return fileOpenCount - startFileOpens_; }
long AudioThreadGuard::fileReads() const { return fileReadCount - startFileReads_; }

bool AudioThreadGuard::countsLocks() {
#ifdef VANTREL_TSAN
    return false;
#else
    (void)resolvedEarly;
    // Probes the hook: one lock and one unlock of a fresh mutex must count exactly one lock. Any
    // other count means locks do not reach the hook as expected, so tests that count locks should
    // not rely on it.
    std::recursive_mutex m;
    AudioThreadGuard probe;
    m.lock();
    m.unlock();
    return probe.locks() == 1;
#endif
}

}  // namespace vantrel::test
