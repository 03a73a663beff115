// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "audio/VTSoundInReader.h"
#include "params/SGBoolProperty.h"
#include "params/SGCStringProperty.h"
#include "params/SGDoubleProperty.h"
#include "params/SGSignalProcessor.h"
#include "params/SGStaticPropertyTable.h"
#include "wave/VTWaveFileInfo.h"

// The patch's main stereo input: the device's input pair, or a sound file played in its place
// (any file VTSoundFileReader reads, at any rate: a file at another rate than the graph's is
// converted as it is read, off the audio thread, so it plays at its own pitch and length). It
// computes nothing in the graph's own pass; the engine calls blockInputStep before each block,
// which fills the two outlets (left, right). "Duration" and "Location" are the file's own times.
//
// The file is streamed through two half-buffers (VTSoundInReader): while one plays, the other
// holds the next stretch of the file, and the finished one is refilled. Playing live the refill
// is made on the sound loader's thread, half a second (stereo) to a second (mono) ahead of what
// is heard; should the reader still fall behind, the missing frames play as silence and are
// counted, and the audio thread never waits. A start (or a seek at a start) is a request too,
// so live play is heard from the block after the one that started it. "Location" runs up to
// one half-buffer ahead of what is heard.
class VTSoundIn : public SGSignalProcessor {
public:
    static constexpr std::uint32_t kHalfBufferSamples = VTSoundInReader::kHalfBufferSamples;

    VTSoundIn();

    SGPropertyTable& propertyTable() override;
    // A document or clipboard entry that sets "InputFile" opens the file it names.
    void readProperties(std::istream& in) override;
    void process() override {}

    // Fills the outlets for one block and gives the block's peak per channel. In device mode
    // `data` holds 16-bit interleaved device frames of `stride` samples with this input's pair at
    // `channelOffset`; no data gives silence. In file mode the device data is ignored.
    void blockInputStep(const std::int16_t* data, int channelOffset, int stride, float& peakLeft,
                        float& peakRight);
    // The same with float device frames (full scale ±1), from a device that runs the cycle itself.
    void blockInputStepFloat(const float* data, int channelOffset, int stride, float& peakLeft,
                        float& peakRight);

    // Opens the file "InputFile" names (a full path, used unchanged): prepareInputFile and
    // installInputFile in one. Never on the audio thread.
    void openInputFile();
    // Any thread but the audio thread, outside every lock: opens and probes a file.
    static VTSoundInReader::OpenedFile prepareInputFile(const char* name) {
        return VTSoundInReader::open(name);
    }
    // Under the signal context's lock, never on the audio thread: the prepared file (perhaps
    // none) is the one played from now on. Nothing here reads, opens or closes a file.
    void installInputFile(VTSoundInReader::OpenedFile opened);

    // Whether the file is playing now: file mode, a good file and "Active".
    bool isFilePlaying() const { return !useADC.value() && fileIsGood.value() && active.value(); }

    // Back to a new input's state: every property at its default and no file open.
    void restoreDefaults();

    SGBoolProperty useADC{true};
    SGCStringProperty inputFile;
    SGBoolProperty fileIsGood{false};
    SGBoolProperty active{false};
    SGBoolProperty loop{false};
    SGDoubleProperty loopDelay{0.0};
    SGBoolProperty autoRewind{false};
    SGDoubleProperty location{0.0};
    SGDoubleProperty duration{0.0};

    // Frames played as silence while playing live because the reader had not yet filled the
    // half-buffer due; any thread.
    std::uint64_t framesMissed() const { return framesMissed_.load(std::memory_order_relaxed); }

private:
    void deviceStep(const float* data, int channelOffset, int stride, float& peakLeft,
                    float& peakRight);
    void deviceStep(const std::int16_t* data, int channelOffset, int stride, float& peakLeft,
                    float& peakRight);
    // Audio thread (or an off-line render's), from here on.
    void fileStep(float& peakLeft, float& peakRight);
    void startPlaying();
    void finishPlaying();
    std::uint32_t playRun(float* left, float* right, std::uint32_t frames, int& maxLeft,
                          int& maxRight);
    std::int16_t takeSample();
    void nextHalf();
    bool halfReady();
    bool atEndOfData() const { return endPending_ && half_ == endHalf_ && index_ >= endIndex_; }

    void requestRefill(int half, std::int64_t seekFrame, bool restart);
    std::int64_t frameAt(double milliseconds) const;
    void collectRefills();
    void setOwnLocation(double milliseconds);
    void forgetFile();
    void silenceOutlets(float& peakLeft, float& peakRight);

    SGStaticPropertyTable table_;

    VTSoundInReader reader_;
    VTWaveFileInfo info_;  // of the file the reader was last given
    int half_ = 0;
    std::uint32_t index_ = 0;
    // The newest refill asked of each half-buffer, and whether what it found has been taken in.
    std::array<std::uint32_t, 2> ticket_{};
    std::array<bool, 2> collected_{};
    // A refill the reader's full ring could not take: play starts again from "Location".
    bool restartOwed_ = false;
    // Play has started and its first half-buffer is still being read.
    bool starting_ = false;
    // Where the file's data ends inside the half-buffers, once a refill has reached it.
    bool endPending_ = false;
    int endHalf_ = 0;
    std::uint32_t endIndex_ = 0;
    // Whether the half-buffers hold what a paused playback plays next.
    bool resumable_ = false;
    // The last "Location" this processor wrote itself: only other values count as seeks.
    double ownLocation_ = 0.0;
    std::atomic<std::uint64_t> framesMissed_{0};
};
