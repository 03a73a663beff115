// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "params/SGProperty.h"

// An owned zero-terminated 8-bit text, or no text at all.
//
// Every text the property publishes is immutable: a write makes a new one and swaps it in
// atomically. A replaced text is retired, and freed by a later write (or the destructor) once no
// Reading is in progress, so it never goes while some thread may still be reading it.
//
// Writers are serialised and run off the audio thread: the window's thread, or without a window
// the thread that drives the patch. Readers on any other thread (the audio thread, the sound
// loader, the render's workers) hold a Reading, which takes no lock and allocates nothing.
class SGCStringProperty : public SGProperty {
public:
    // Longest text the property holds; a longer value in a text is refused when read.
    static constexpr std::size_t kMaxLength = 2047;

    // The text as it was when the Reading began, kept valid until it ends. Any thread.
    class Reading {
    public:
        explicit Reading(const SGCStringProperty& property);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

        // The text, or nullptr when there is none.
        const char* text() const { return text_; }

    private:
        const SGCStringProperty& property_;
        const char* text_;
    };

    explicit SGCStringProperty(const char* initial = nullptr);
    ~SGCStringProperty() override;

    // The text, or nullptr when there is none. The writers' thread only: valid until the next
    // write, as a string's c_str() is. Other threads hold a Reading.
    const char* text() const { return text_.load(std::memory_order_seq_cst); }
    // A copy of the text ("" for none). Any thread but the audio thread (it allocates).
    std::string copy() const;

    std::unique_ptr<SGProperty> clone() const override;
    void assignFrom(const SGProperty& other) override;
    void read(std::istream& in) override;
    void write(std::ostream& out) const override;
    // Equal texts change nothing and leave the changed bit alone.
    void copyValue(const SGCStringProperty& other);
    void setValue(const char* value);

private:
    // Under writeMutex_.
    void replace(const char* value);
    void freeRetired();

    std::atomic<char*> text_{nullptr};
    // Readings in progress; a retired text is freed only when this is seen at zero after it was
    // swapped out (all atomics here are sequentially consistent, which that reasoning needs).
    mutable std::atomic<int> readers_{0};
    std::mutex writeMutex_;
    std::vector<std::unique_ptr<char[]>> retired_;
};
