// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/VTSoundIn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "params/SGPropertyUnits.h"
#include "signal/SGLiveThread.h"
#include "wave/VTSampleConversion.h"

namespace {

constexpr float kDevicePeakDivisor = 32766.0f;
constexpr float kFilePeakScale = 1.0f / 32768.0f;

}  // namespace

VTSoundIn::VTSoundIn() : SGSignalProcessor(0, 2) {}

SGPropertyTable& VTSoundIn::propertyTable() {
    return table_.describe<VTSoundIn>([this](auto& add) {
        // None of them offers a numeric range, so none can take a property controller.
        const SGPropertyUnits* units = SGAbstractUnits::instance();
        add(table_, useADC, "UseADC", units, 0.0, 0.0);
        add(table_, inputFile, "InputFile", units, 0.0, 0.0);
        add(table_, fileIsGood, "FileIsGood", units, 0.0, 0.0);
        add(table_, active, "Active", units, 0.0, 0.0);
        add(table_, loop, "Loop", units, 0.0, 0.0);
        add(table_, loopDelay, "LoopDelay", units, 0.0, 0.0);
        add(table_, autoRewind, "AutoRewind", units, 0.0, 0.0);
        add(table_, location, "Location", units, 0.0, 0.0);
        add(table_, duration, "Duration", units, 0.0, 0.0);
    });
}

void VTSoundIn::readProperties(std::istream& in) {
    SGSignalProcessor::readProperties(in);
    openInputFile();
}

void VTSoundIn::restoreDefaults() {
    installInputFile({});
    useADC.setValue(true);
    inputFile.setValue(nullptr);
    fileIsGood.setValue(false);
    active.setValue(false);
    loop.setValue(false);
    loopDelay.setValue(0.0);
    autoRewind.setValue(false);
    location.setValue(0.0);
    duration.setValue(0.0);
    ownLocation_ = 0.0;
    outletSignal(0).fill(0.0f);
    outletSignal(1).fill(0.0f);
}

void VTSoundIn::openInputFile() {
    const SGCStringProperty::Reading name(inputFile);
    installInputFile(prepareInputFile(name.text()));
}

void VTSoundIn::installInputFile(VTSoundInReader::OpenedFile opened) {
    const bool good = opened.file != nullptr;
    VTSoundInReader::Request request;
    request.replaceFile = true;
    request.info = opened.info;
    request.file = opened.file.release();
    // Off the live thread a full ring is emptied first, so the file always gets through.
    reader_.post(request);
    info_ = good ? opened.info : VTWaveFileInfo{};
    forgetFile();
    active.setValue(false);
    fileIsGood.setValue(good);
    // A name that leads to no usable file leaves nothing to show: no length, no position.
    duration.setValue(good ? info_.frames / info_.sampleRate * 1000.0 : 0.0);
    setOwnLocation(0.0);
}

// Nothing the half-buffers hold belongs to the file now given to the reader.
void VTSoundIn::forgetFile() {
    half_ = 0;
    index_ = 0;
    ticket_ = {};
    collected_ = {};
    restartOwed_ = false;
    endPending_ = false;
    resumable_ = false;
}

void VTSoundIn::setOwnLocation(double milliseconds) {
    ownLocation_ = milliseconds;
    location.setValue(milliseconds);
}

void VTSoundIn::blockInputStep(const std::int16_t* data, int channelOffset, int stride,
                               float& peakLeft, float& peakRight) {
    if (useADC.value())
        deviceStep(data, channelOffset, stride, peakLeft, peakRight);
    else
        fileStep(peakLeft, peakRight);
}

void VTSoundIn::blockInputStepFloat(const float* data, int channelOffset, int stride, float& peakLeft,
                               float& peakRight) {
    if (useADC.value())
        deviceStep(data, channelOffset, stride, peakLeft, peakRight);
    else
        fileStep(peakLeft, peakRight);
}

void VTSoundIn::deviceStep(const float* data, int channelOffset, int stride, float& peakLeft,
                           float& peakRight) {
    if (!data) {
        silenceOutlets(peakLeft, peakRight);
        return;
    }
    float* left = outletSignal(0).samples();
    float* right = outletSignal(1).samples();
    const float* frame = data + channelOffset;
    float maxLeft = 0.0f, maxRight = 0.0f;
    for (std::uint32_t i = 0; i < SGBlockSize; ++i, frame += stride) {
        left[i] = frame[0];
        right[i] = frame[1];
        maxLeft = std::max(maxLeft, std::abs(frame[0]));
        maxRight = std::max(maxRight, std::abs(frame[1]));
    }
    peakLeft = maxLeft;
    peakRight = maxRight;
}

void VTSoundIn::silenceOutlets(float& peakLeft, float& peakRight) {
    outletSignal(0).fill(0.0f);
    outletSignal(1).fill(0.0f);
    peakLeft = peakRight = 0.0f;
}

void VTSoundIn::deviceStep(const std::int16_t* data, int channelOffset, int stride, float& peakLeft,
                           float& peakRight) {
    if (!data) {
        silenceOutlets(peakLeft, peakRight);
        return;
    }
    float* left = outletSignal(0).samples();
    float* right = outletSignal(1).samples();
    const std::int16_t* frame = data + channelOffset;
    int maxLeft = 0, maxRight = 0;
    for (std::uint32_t i = 0; i < SGBlockSize; ++i, frame += stride) {
        left[i] = VTSampleConversion::sample16ToFloat(frame[0]);
        right[i] = VTSampleConversion::sample16ToFloat(frame[1]);
        maxLeft = std::max(maxLeft, std::abs(int(frame[0])));
        maxRight = std::max(maxRight, std::abs(int(frame[1])));
    }
    peakLeft = float(maxLeft) / kDevicePeakDivisor;
    peakRight = float(maxRight) / kDevicePeakDivisor;
}

void VTSoundIn::fileStep(float& peakLeft, float& peakRight) {
    if (!SGLiveThread::isCurrent()) reader_.settle();
    collectRefills();
    const bool started = active.testAndClearChanged() && active.value();
    if (started || (restartOwed_ && active.value())) startPlaying();
    if (!active.value() || !fileIsGood.value()) {
        silenceOutlets(peakLeft, peakRight);
        return;
    }
    float* left = outletSignal(0).samples();
    float* right = outletSignal(1).samples();
    int maxLeft = 0, maxRight = 0;
    std::uint32_t i = 0;
    while (i < SGBlockSize && halfReady() && !atEndOfData()) {
        std::uint32_t n = playRun(left + i, right + i, SGBlockSize - i, maxLeft, maxRight);
        if (n == 0) {
            // A pair split between the two half-buffers, sample by sample.
            std::int16_t l = takeSample();
            std::int16_t r = info_.channels == 1 ? l : takeSample();
            left[i] = VTSampleConversion::sample16ToFloat(l);
            right[i] = VTSampleConversion::sample16ToFloat(r);
            maxLeft = std::max(maxLeft, std::abs(int(l)));
            maxRight = std::max(maxRight, std::abs(int(r)));
            n = 1;
        }
        i += n;
    }
    // The reader is behind: what it has not read yet plays later, after this silence. Waiting
    // for the first refill after a start is the start's own latency, not a fault.
    if (i < SGBlockSize && !atEndOfData() && !starting_)
        framesMissed_.fetch_add(SGBlockSize - i, std::memory_order_relaxed);
    for (; i < SGBlockSize; ++i) left[i] = right[i] = 0.0f;
    if (atEndOfData()) finishPlaying();
    peakLeft = float(maxLeft) * kFilePeakScale;
    peakRight = float(maxRight) * kFilePeakScale;
}

// Plays up to `frames` frames that lie wholly in the present half-buffer, before the end of the
// data; moves on to the other half-buffer when this one is used up. Gives the frames played.
std::uint32_t VTSoundIn::playRun(float* left, float* right, std::uint32_t frames, int& maxLeft,
                                 int& maxRight) {
    const std::uint32_t limit = endPending_ && half_ == endHalf_ ? endIndex_ : kHalfBufferSamples;
    const std::uint32_t step = info_.channels == 1 ? 1 : 2;
    const std::uint32_t n = std::min(frames, (limit - index_) / step);
    const std::int16_t* s = reader_.samples(half_) + index_;
    int ml = maxLeft, mr = maxRight;
    if (step == 1) {
        for (std::uint32_t k = 0; k < n; ++k) {
            float v = VTSampleConversion::sample16ToFloat(s[k]);
            left[k] = v;
            right[k] = v;
            ml = std::max(ml, std::abs(int(s[k])));
        }
        mr = ml;
    } else {
        for (std::uint32_t k = 0; k < n; ++k) {
            left[k] = VTSampleConversion::sample16ToFloat(s[2 * k]);
            right[k] = VTSampleConversion::sample16ToFloat(s[2 * k + 1]);
            ml = std::max(ml, std::abs(int(s[2 * k])));
            mr = std::max(mr, std::abs(int(s[2 * k + 1])));
        }
    }
    maxLeft = ml;
    maxRight = mr;
    index_ += n * step;
    if (index_ == kHalfBufferSamples && !atEndOfData()) nextHalf();
    return n;
}

// The half-buffer just played is refilled with what follows the other one.
void VTSoundIn::nextHalf() {
    requestRefill(half_, -1, false);
    half_ ^= 1;
    index_ = 0;
}

std::int16_t VTSoundIn::takeSample() {
    // The odd sample of a pair that the data does not complete, or one not read yet.
    if (!halfReady() || atEndOfData()) return 0;
    std::int16_t s = reader_.samples(half_)[index_];
    ++index_;
    // Nothing after the end is played, so the finished half-buffer need not be refilled.
    if (index_ == kHalfBufferSamples && !atEndOfData()) nextHalf();
    return s;
}

void VTSoundIn::startPlaying() {
    // Play after a pause goes on with the sample that was to be heard next. The half-buffers
    // still hold it; refilling them from the read-ahead position would skip what they hold.
    bool userSeek = location.isChanged() && location.value() != ownLocation_;
    if (resumable_ && !restartOwed_ && !autoRewind.value() && !userSeek) return;
    std::int64_t seek = -1;
    if (restartOwed_) {
        // The reader's ring was full: play goes on from where "Location" last stood.
        seek = frameAt(location.value());
        restartOwed_ = false;
    } else if (autoRewind.value()) {
        seek = 0;
        setOwnLocation(0.0);
    }
    endPending_ = false;
    half_ = 0;
    index_ = 0;
    starting_ = true;
    requestRefill(0, seek, true);
    requestRefill(1, -1, false);
    resumable_ = true;
}

// The last sample of the file's data has been played.
void VTSoundIn::finishPlaying() {
    endPending_ = false;
    resumable_ = false;
    active.setValue(false);
    setOwnLocation(autoRewind.value() ? 0.0 : duration.value());
    if (autoRewind.value()) {
        VTSoundInReader::Request rewind;
        rewind.seekFrame = 0;
        // Should the ring be full, the next play with "AutoRewind" starts from 0 all the same.
        reader_.post(rewind);
    }
}

std::int64_t VTSoundIn::frameAt(double milliseconds) const {
    double frame = std::floor(milliseconds * 0.001 * info_.sampleRate);
    return frame > 0.0 ? static_cast<std::int64_t>(std::min<double>(frame, info_.frames)) : 0;
}

// Asks for a refill of `half` after an optional seek. The refill reads "Loop" and "LoopDelay"
// as they are now, and a "Location" set by the user since the last refill is where it reads
// from. Off the live thread it has been made, and what it found taken in, on return.
void VTSoundIn::requestRefill(int half, std::int64_t seekFrame, bool restart) {
    VTSoundInReader::Request request;
    request.fill = half;
    request.seekFrame = seekFrame;
    request.restart = restart;
    request.loop = loop.value();
    request.loopDelayMs = loopDelay.value();
    if (info_.channels != 0 && location.testAndClearChanged() &&
        location.value() != ownLocation_) {
        // The data already buffered past the old end no longer ends the playback.
        endPending_ = false;
        request.seekFrame = frameAt(location.value());
    }
    ticket_[std::size_t(half)] = reader_.post(request);
    collected_[std::size_t(half)] = false;
    if (ticket_[std::size_t(half)] == 0)
        restartOwed_ = true;
    else if (!SGLiveThread::isCurrent())
        collectRefills();
}

// Takes in what the reader's refills found, in the order they were asked for.
void VTSoundIn::collectRefills() {
    for (;;) {
        int next = -1;
        for (int h = 0; h < 2; ++h)
            if (ticket_[std::size_t(h)] != 0 && !collected_[std::size_t(h)] &&
                (next < 0 || ticket_[std::size_t(h)] < ticket_[std::size_t(next)]))
                next = h;
        if (next < 0 || !reader_.isFilled(next, ticket_[std::size_t(next)])) return;
        collected_[std::size_t(next)] = true;
        const VTSoundInReader::Filled& found = reader_.filled(next);
        if (found.reachedEnd && !endPending_) {
            endPending_ = true;
            endHalf_ = next;
            endIndex_ = found.endIndex;
        }
        // A seek the user made since the refill was asked for is left for the next one.
        const bool seekWaits = location.isChanged() && location.value() != ownLocation_;
        if (found.movesLocation && !seekWaits) setOwnLocation(found.locationMs);
    }
}

bool VTSoundIn::halfReady() {
    collectRefills();
    if (ticket_[std::size_t(half_)] == 0 || !collected_[std::size_t(half_)]) return false;
    starting_ = false;
    return true;
}
