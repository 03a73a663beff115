// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/KDRateConverter.h"

#include "platform/audio/KDGraphRate.h"
#include "platform/audio/KDQueuedDevice.h"

// One open ALSA PCM. Its thread moves frames between the queued buffers and the PCM with
// blocking reads and writes, at most one of the stream's buffers at a time, so that the queue is
// drawn at the pace the PCM plays and never faster; an underrun or overrun of the PCM is
// recovered and counted, any other failure makes the device fail with ALSA's own message.
//
// The PCM runs at 44100 Hz when it offers that rate, else at its own rate with a rate converter
// on the device thread. A sound card's ring holds one of the stream's buffers in two periods
// (counted in frames), or the nearest it accepts. Anything else (a sound server's plug-in, ALSA's
// own plug-ins) gets at least 60 ms in six periods, and an output wakes the device thread only
// once two periods have room: a server wakes up on its own schedule, and a ring of a few
// milliseconds runs dry between its visits; PipeWire's plug-in also sizes its graph's cycle by
// that wake-up. An output's ring is filled with silence before it starts, so the server has
// that cushion from the first frame on.
class KDAlsaDevice : public KDQueuedDevice {
public:
    KDAlsaDevice(KDAudioDirection direction, const KDWaveFormat& format,
                 KDAudioDeviceClient& client, const KDWaveClock& clock);
    ~KDAlsaDevice() override;

    // Opens and configures the PCM and starts the thread; on failure returns the code and text.
    int OpenPcm(const std::string& name, std::string& error);

    int Rate() const override { return static_cast<int>(rate_); }
    double ExtraLatencyMs() const override;
    int Xruns() const override { return xruns_.load(std::memory_order_relaxed); }

    // The ring and period the PCM accepted, and the frames moved at a time, at its rate.
    snd_pcm_uframes_t RingFrames() const { return ringFrames_; }
    snd_pcm_uframes_t PeriodFrames() const { return periodFrames_; }
    snd_pcm_uframes_t ChunkFrames() const { return chunkFrames_; }

protected:
    void StopEngine() override;

private:
    void Run();
    void RunOutput();
    void RunInput();
    // Handles a negative result of a read or write; false when the device cannot go on. An
    // underrun or overrun counts as an xrun and leaves an output to be primed again.
    bool Recover(int err);
    // Waits for the PCM to be ready; false when it stayed silent for too long (device gone).
    bool AwaitPcm(int& silentMs);
    // Output: returns at once when the PCM has room for `frames`, else waits for it to be
    // ready; false when it stayed silent for too long.
    bool AwaitSpace(snd_pcm_uframes_t frames, int& silentMs);
    // Output: waits until the PCM has room for a chunk; false when the device cannot go on.
    bool AwaitRoom(int& silentMs);
    // Output: fills the prepared PCM's ring with silence but for one chunk; false on failure.
    bool Prime(int& silentMs);
    // Output: whether the next chunk may be drawn from the queue now; when not, waits a while
    // for the stream to queue more.
    bool MayDraw();
    // Output: writes `count` frames, recovering as needed; false when the device cannot go on.
    bool WriteAll(const std::int16_t* frames, snd_pcm_uframes_t count, int& silentMs);
    // Output: the frames the PCM holds that have not sounded yet.
    snd_pcm_uframes_t Held();
    // Output, a sound server only: counts an xrun when the frames played fall behind the clock
    // by more than the server's own unevenness, or stay behind it for a whole watch window. A
    // server that ran dry plays silence and then goes on where it stopped, and its plug-in may
    // not report it (PulseAudio's reports only an underrun it learns of before the next write;
    // PipeWire's none for a cycle its graph left the program out of).
    void NoteStall();
    // Sets access, format, channels, rate and ring; a negative ALSA code on failure.
    int Configure();
    // Output: the next chunk at the PCM's rate, taken from the queued buffers: as many frames
    // as they hold, up to a chunk (none while paused or when nothing is queued).
    snd_pcm_uframes_t Produce(std::uint32_t doneTime, const std::int16_t*& frames);
    // Input: `frames` frames at the PCM's rate, handed to the queued buffers.
    void Consume(const std::int16_t* frames, snd_pcm_uframes_t count);
    double ConverterDelayMs() const;

    snd_pcm_t* pcm_ = nullptr;
    snd_pcm_uframes_t periodFrames_ = 512;
    snd_pcm_uframes_t ringFrames_ = 0;
    snd_pcm_uframes_t chunkFrames_ = 512;  // at most one of the stream's buffers, at the PCM's rate
    bool primed_ = false;
    bool card_ = false;
    // Output: frames written since the PCM was last prepared, and the stall watch's state.
    std::uint64_t written_ = 0;
    bool timing_ = false;
    std::chrono::steady_clock::time_point timingStart_;
    std::chrono::steady_clock::time_point lastCheck_;
    double playedAtStart_ = 0.0;
    double lagFloor_ = 0.0;
    std::chrono::steady_clock::time_point windowStart_;
    double leastBehind_ = 0.0;  // the least lag above the floor in the current window
    std::atomic<int> xruns_{0};
    std::vector<std::int16_t> silence_;
    unsigned rate_ = KDGraphRate;
    std::vector<std::int16_t> period_;
    // Only when the PCM runs at another rate: the converter and its buffers.
    std::unique_ptr<KDRateConverter> converter_;
    int graphFrames_ = 0;  // frames at 44100 Hz per chunk
    std::vector<std::int16_t> graph_;
    std::vector<float> floats_;
    std::vector<float> converted_;
    std::thread thread_;
};
