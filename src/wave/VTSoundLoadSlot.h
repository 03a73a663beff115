// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "params/SGCStringProperty.h"
#include "signal/SGLiveThread.h"
#include "wave/VTSoundLoader.h"

// One player's sound file, loaded off the audio thread. `Sound` is what a load makes (a table,
// a sample buffer with its counts); the player keeps its own Sound in play and swaps a loaded
// one in at the start of a block, so the old sound plays on until the new one is ready.
//
// Requests and installs are made on the thread that processes the player; the loads run on the
// loader thread. Between the two sides there are only atomics: a request counter, the newest
// loaded sound waiting to be installed, and the sound handed back after an install (the old
// one, which the loader frees). The audio thread therefore never allocates, frees, locks or
// waits here.
//
// The player declares the slot after its file property, which the loader reads.
template <typename Sound>
class VTSoundLoadSlot final : public VTSoundLoader::Job {
public:
    // Loader thread: fills a fresh Sound from the stored file name (possibly empty).
    using LoadFunction = void (*)(Sound& sound, const char* storedName);

    VTSoundLoadSlot(const SGCStringProperty& name, LoadFunction load) : name_(name), load_(load) {
        VTSoundLoader::instance().add(*this);
    }
    ~VTSoundLoadSlot() override {
        VTSoundLoader::instance().remove(*this);
        delete ready_.exchange(nullptr);
        delete retired_.exchange(nullptr);
    }
    VTSoundLoadSlot(const VTSoundLoadSlot&) = delete;
    VTSoundLoadSlot& operator=(const VTSoundLoadSlot&) = delete;

    // Processing thread: the file the property names now is to be loaded.
    void request() {
        requested_.fetch_add(1, std::memory_order_release);
        VTSoundLoader::instance().wake();
    }

    // Processing thread, at a block start: hands the newest loaded sound to `install`, which
    // swaps its contents into play; what `install` leaves behind goes back to the loader. A
    // sound made stale by a load in place is handed back without being installed. True when a
    // sound was installed.
    template <typename Install>
    bool installReady(Install&& install) {
        // One hand-back at a time: until the loader has freed the last one, the next waits.
        if (retired_.load(std::memory_order_acquire)) return false;
        Entry* entry = ready_.exchange(nullptr, std::memory_order_acq_rel);
        if (!entry) return false;
        const bool fresh = static_cast<std::int32_t>(entry->generation - floor_) >= 0;
        if (fresh) install(entry->sound);
        retired_.store(entry, std::memory_order_release);
        VTSoundLoader::instance().wake();
        return fresh;
    }

    // Processing thread, when not playing live: the file change is loaded in place by the
    // caller, so whatever was asked for before is stale.
    void supersede() { floor_ = requested_.load(std::memory_order_relaxed) + 1; }

    // Never on the audio thread: waits for the loader to serve every request made so far and
    // installs the result, so off-line processing after live play starts from the same sound
    // every time.
    template <typename Install>
    bool settle(Install&& install) {
        if (!served()) VTSoundLoader::instance().waitFor(*this);
        delete retired_.exchange(nullptr, std::memory_order_acq_rel);
        return installReady(install);
    }

    // Processing thread, once per block: in place when not live, else through the loader.
    // `changed` is whether the file property changed since the last block; `loadInPlace` loads
    // it into the sound in play the way an off-line render always has.
    template <typename LoadInPlace, typename Install>
    void update(bool changed, LoadInPlace&& loadInPlace, Install&& install) {
        if (SGLiveThread::isCurrent()) {
            // A sound ready now was asked for before this change: the next block is soon enough.
            if (changed)
                request();
            else
                installReady(install);
            return;
        }
        if (changed) {
            supersede();
            loadInPlace();
        } else if (pending()) {
            settle(install);
        }
    }

    // Whether a request or a loaded sound is still on its way.
    bool pending() const { return !served() || ready_.load(std::memory_order_acquire) != nullptr; }

protected:
    void serve() override {
        delete retired_.exchange(nullptr, std::memory_order_acq_rel);
        const std::uint32_t wanted = requested_.load(std::memory_order_acquire);
        if (wanted == served_.load(std::memory_order_relaxed)) return;
        auto entry = std::make_unique<Entry>();
        entry->generation = wanted;
        const std::string stored = name_.copy();
        load_(entry->sound, stored.c_str());
        // A sound loaded earlier and never installed is no longer wanted.
        delete ready_.exchange(entry.release(), std::memory_order_acq_rel);
        served_.store(wanted, std::memory_order_release);
    }
    bool served() const override {
        return served_.load(std::memory_order_acquire) ==
               requested_.load(std::memory_order_acquire);
    }

private:
    struct Entry {
        Sound sound;
        std::uint32_t generation = 0;
    };

    const SGCStringProperty& name_;
    LoadFunction load_;
    std::atomic<std::uint32_t> requested_{0};
    std::atomic<std::uint32_t> served_{0};
    std::atomic<Entry*> ready_{nullptr};
    std::atomic<Entry*> retired_{nullptr};
    std::uint32_t floor_ = 0;  // processing thread: older generations are stale
};
