// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Marks the thread that plays the patch live (the engine's buffer cycle, inside a device's or a
// sound server's callback) for as long as a cycle runs. Work that may take long, such as
// reading a sound file, is handed to the loader thread when asked for on that thread, and done
// in place anywhere else: an off-line render or a test driving blocks by hand then finds every
// file change taking effect at the same block, every time.
class SGLiveThread {
public:
    static bool isCurrent() { return flag(); }

    // Marks the calling thread live for the scope's lifetime; scopes nest.
    class Scope {
    public:
        Scope() : previous_(flag()) { flag() = true; }
        ~Scope() { flag() = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool previous_;
    };

private:
    // A plain thread-local of trivial type: touching it never allocates.
    static bool& flag() {
        static thread_local bool live = false;
        return live;
    }
};
