// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "params/SGProperty.h"

// These are exactly eight bytes with no padding, so std::bit_cast can turn them into the one
// 64-bit word the property stores and back.
struct SGEightChars {
    std::int8_t v[8];
};

// Eight signed 8-bit values held as one word (patterns, step flags).
class SG8CharsProperty : public SGProperty {
public:
    // The default is all zeros, and the base constructor also starts the changed bit set.
    explicit SG8CharsProperty(SGEightChars initial = {})
        : SGProperty(EightCharsType), value_(std::bit_cast<std::uint64_t>(initial)) {}

    SGEightChars chars() const {
        // The whole word is loaded in one atomic read, so a reader on another thread sees all
        // eight values from a single write, never a mix of two.
        return std::bit_cast<SGEightChars>(value_.load(std::memory_order_relaxed));
    }
    // There is no bounds check: i must be 0 to 7.
    std::int8_t at(int i) const { return chars().v[i]; }

    std::unique_ptr<SGProperty> clone() const override;
    void assignFrom(const SGProperty& other) override;
    void read(std::istream& in) override;
    void write(std::ostream& out) const override;
    void copyValue(const SG8CharsProperty& other) { setChars(other.chars()); }
    void setChars(SGEightChars v) {
        store(v);
        setChanged();
    }

private:
    // This stores without setting the changed bit, because read() sets that bit itself before it
    // parses.
    void store(SGEightChars v) {
        value_.store(std::bit_cast<std::uint64_t>(v), std::memory_order_relaxed);
    }

    std::atomic<std::uint64_t> value_;
};
