// SPDX-License-Identifier: GPL-3.0-or-later
#include <cfloat>
#include <cstring>
#include <mutex>
#include <string>

#include "params/SG8CharsProperty.h"
#include "params/SGCStringProperty.h"
#include "params/SGRangeProperty.h"
#include "params/SGTextIO.h"

namespace {

// Narrowing as the text form wants it: values beyond single precision become the largest
// single-precision magnitude of the same sign.
float narrow(double v) {
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

}  // namespace

// --- range -------------------------------------------------------------------------------------

std::unique_ptr<SGProperty> SGRangeProperty::clone() const {
    return std::make_unique<SGRangeProperty>(low(), high());
}

void SGRangeProperty::assignFrom(const SGProperty& other) {
    if (auto* same = dynamic_cast<const SGRangeProperty*>(&other)) copyValue(*same);
}

void SGRangeProperty::read(std::istream& in) {
    setChanged();
    double lo = 0.0, hi = 0.0;
    if (!SGTextIO::readReal(in, lo) || !SGTextIO::readReal(in, hi)) {
        SGTextIO::fail(in);
        return;
    }
    store({narrow(lo), narrow(hi)});
}

void SGRangeProperty::write(std::ostream& out) const {
    SGFloatRange v = value();
    out << SGTextIO::formatGeneral(v.low) << ' ' << SGTextIO::formatGeneral(v.high);
}

// --- eight chars -------------------------------------------------------------------------------

std::unique_ptr<SGProperty> SG8CharsProperty::clone() const {
    return std::make_unique<SG8CharsProperty>(chars());
}

void SG8CharsProperty::assignFrom(const SGProperty& other) {
    if (auto* same = dynamic_cast<const SG8CharsProperty*>(&other)) copyValue(*same);
}

void SG8CharsProperty::read(std::istream& in) {
    setChanged();
    SGEightChars v{};
    for (auto& c : v.v) {
        long long n = 0;
        if (!SGTextIO::readInteger(in, n)) {
            SGTextIO::fail(in);
            return;
        }
        c = static_cast<std::int8_t>(static_cast<std::uint8_t>(n & 0xff));
    }
    store(v);
}

void SG8CharsProperty::write(std::ostream& out) const {
    SGEightChars v = chars();
    for (auto c : v.v) out << static_cast<int>(c) << ' ';
}

// --- text --------------------------------------------------------------------------------------

SGCStringProperty::Reading::Reading(const SGCStringProperty& property) : property_(property) {
    // Counted before the text is taken: a writer that swaps the text out after this sees the
    // count and keeps the old text.
    property_.readers_.fetch_add(1, std::memory_order_seq_cst);
    text_ = property_.text_.load(std::memory_order_seq_cst);
}

SGCStringProperty::Reading::~Reading() {
    property_.readers_.fetch_sub(1, std::memory_order_seq_cst);
}

SGCStringProperty::SGCStringProperty(const char* initial) : SGProperty(CStringType) {
    if (initial) replace(initial);
}

SGCStringProperty::~SGCStringProperty() { delete[] text_.load(); }

std::string SGCStringProperty::copy() const {
    const Reading reading(*this);
    return reading.text() ? reading.text() : "";
}

std::unique_ptr<SGProperty> SGCStringProperty::clone() const {
    const Reading reading(*this);
    return std::make_unique<SGCStringProperty>(reading.text());
}

void SGCStringProperty::assignFrom(const SGProperty& other) {
    if (auto* same = dynamic_cast<const SGCStringProperty*>(&other)) copyValue(*same);
}

void SGCStringProperty::copyValue(const SGCStringProperty& other) {
    if (&other == this) return;
    const Reading reading(other);
    setValue(reading.text());
}

void SGCStringProperty::setValue(const char* value) {
    const std::lock_guard hold(writeMutex_);
    // Only writers free texts, and this one holds the lock: the present text stays.
    const char* present = text_.load(std::memory_order_relaxed);
    if (value == present) return;
    if (value && present && std::strcmp(value, present) == 0) return;
    if (!value && !present) return;
    replace(value);
    setChanged();
}

void SGCStringProperty::replace(const char* value) {
    char* fresh = nullptr;
    if (value) {
        std::size_t n = std::strlen(value);
        fresh = new char[n + 1];
        std::memcpy(fresh, value, n + 1);
    }
    if (char* old = text_.exchange(fresh, std::memory_order_seq_cst)) retired_.emplace_back(old);
    freeRetired();
}

void SGCStringProperty::freeRetired() {
    // A Reading that took a retired text began before the swap, so it is still counted here;
    // at zero, none can hold one. Otherwise the texts wait for a later write.
    if (!retired_.empty() && readers_.load(std::memory_order_seq_cst) == 0) retired_.clear();
}

void SGCStringProperty::read(std::istream& in) {
    setChanged();
    char c;
    if (!SGTextIO::readChar(in, c) || c != '"') {
        SGTextIO::fail(in);
        return;
    }
    std::string value;
    bool tooLong = false;
    while (true) {
        int v = in.get();
        if (v == std::char_traits<char>::eof()) {
            // The closing quote never came: keep the old text.
            SGTextIO::fail(in);
            return;
        }
        if (v == '"') break;
        if (v == '\\') {
            v = in.get();
            if (v == std::char_traits<char>::eof()) {
                SGTextIO::fail(in);
                return;
            }
            // Line ends travel as \n and \r, so that a text never breaks its line.
            if (v == 'n') v = '\n';
            if (v == 'r') v = '\r';
        }
        if (value.size() < kMaxLength)
            value.push_back(static_cast<char>(v));
        else
            tooLong = true;
    }
    if (tooLong) {
        // Read to the closing quote so the rest of the line stays in step, but keep the old text
        // rather than a cut-off one.
        SGTextIO::fail(in);
        return;
    }
    const std::lock_guard hold(writeMutex_);
    const char* present = text_.load(std::memory_order_relaxed);
    if (!present || value != present) replace(value.c_str());
}

void SGCStringProperty::write(std::ostream& out) const {
    out << '"';
    const Reading reading(*this);
    if (const char* t = reading.text()) {
        for (const char* p = t; *p; ++p) {
            if (*p == '\n') {
                out << "\\n";
            } else if (*p == '\r') {
                out << "\\r";
            } else {
                if (*p == '\\' || *p == '"') out << '\\';
                out << *p;
            }
        }
    }
    out << '"';
}
