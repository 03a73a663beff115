// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/KDAlsaDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/audio/KDAudioError.h"
#include "platform/audio/KDRealtimeThread.h"

namespace {

// The PCM's ring when the stream names no buffer size: 93 ms keeps a sound server behind the
// default device from running dry on a busy machine.
constexpr snd_pcm_uframes_t kDefaultRingFrames = 4096;
constexpr snd_pcm_uframes_t kMinPeriodFrames = 64;
constexpr snd_pcm_uframes_t kMaxPeriodFrames = 8192;
// Anything but a sound card: a ring of at least this long, in this many periods. A sound server
// (PulseAudio's plug-in asks for a ring of the PCM's size and a request of a period's) visits its
// clients on its own schedule; with less than this, or with larger periods, a busy machine lets
// it run dry again and again.
constexpr unsigned kServerRingMs = 60;
constexpr unsigned kServerPeriods = 6;
// An output to anything but a sound card: the device thread is woken once this many periods
// have room.
// PipeWire's plug-in takes this as its node's latency, so its graph runs a quantum no longer
// (512 frames at 48 kHz, 10.7 ms, rather than the 256 a chunk's worth asks for), and moves at
// most this many frames a cycle. A graph cycle the machine delays past the next one leaves the
// program's quantum out, which the plug-in never reports; twice the time to answer makes that
// rare. The ring still holds two such quanta beyond it.
constexpr unsigned kServerWakePeriods = 2;
// How far beyond a period a server may fall behind the clock before it counts as having run dry.
constexpr double kStallSlackMs = 5.0;
// How far a server may stay behind the clock for a whole watch window. A server's reports come
// late now and then, but one of them soon shows it on time again; a server that left some of
// the program's sound out and went on from where it stopped (PipeWire's graph when the machine
// delays a cycle past the next one, which its plug-in never reports) stays behind by a whole
// cycle of its own, 5.3 ms or more.
constexpr double kBehindMs = 4.0;
constexpr auto kBehindWindow = std::chrono::milliseconds(50);
constexpr unsigned kGraphRate = KDGraphRate;
constexpr int kWaitMs = 100;
// A PCM that gives no sign of life for this long has lost its device or server.
constexpr int kDeadAfterMs = 2000;

inline float toFloat(std::int16_t s) { return static_cast<float>(s) * (1.0f / 32768.0f); }

inline std::int16_t toSample(float v) {
    v = v * 32767.0f;
    if (!(v == v)) return 0;
    return static_cast<std::int16_t>(std::clamp(v, -32767.0f, 32767.0f));
}

std::string alsaText(const char* what, int err) {
    char text[256];
    std::snprintf(text, sizeof text, "ALSA %s: %s", what, snd_strerror(err));
    return text;
}

}  // namespace

KDAlsaDevice::KDAlsaDevice(KDAudioDirection direction, const KDWaveFormat& format,
                           KDAudioDeviceClient& client, const KDWaveClock& clock)
    : KDQueuedDevice(direction, format, client, clock) {}

KDAlsaDevice::~KDAlsaDevice() {
    RequestStop();
    StopEngine();
}

int KDAlsaDevice::OpenPcm(const std::string& name, std::string& error) {
    const bool output = direction() == KDAudioDirection::Output;
    // Opened from a real-time thread of its own: a sound server's plug-in starts its threads
    // inside snd_pcm_open (PulseAudio's client loop, which carries every frame to the server),
    // and they take the scheduling of the thread that opens it. Opened from the window's thread,
    // that loop ran at normal priority, and a machine busy with ordinary work kept it from the
    // server for longer than the ring lasts.
    int err = 0;
    std::thread opener([&] {
        KDRealtimeThread::RaiseCurrent();
        err = snd_pcm_open(&pcm_, name.c_str(),
                           output ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE, 0);
    });
    opener.join();
    if (err < 0) {
        pcm_ = nullptr;
        error =
            KDAudioComposeError(err == -EBUSY ? KDAudioErrAllocated : KDAudioErrNoDriver,
                                alsaText(("cannot open \"" + name + "\"").c_str(), err).c_str());
        return err == -EBUSY ? KDAudioErrAllocated : KDAudioErrNoDriver;
    }
    err = Configure();
    if (err < 0) {
        error = KDAudioComposeError(KDAudioErrBadFormat, alsaText("format", err).c_str());
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
        return KDAudioErrBadFormat;
    }
    const int channels = format().channels;
    period_.assign(chunkFrames_ * channels, 0);
    silence_.assign(periodFrames_ * channels, 0);
    if (rate_ != kGraphRate) {
        const bool output = direction() == KDAudioDirection::Output;
        graphFrames_ = std::max(
            1, static_cast<int>(std::lround(static_cast<double>(chunkFrames_) * kGraphRate / rate_)));
        const int maxIn = output ? graphFrames_ : static_cast<int>(chunkFrames_);
        converter_ = std::make_unique<KDRateConverter>(output ? kGraphRate : rate_,
                                                       output ? rate_ : kGraphRate, channels, maxIn);
        if (!converter_->ok()) {
            error = KDAudioComposeError(KDAudioErrBadFormat, converter_->error().c_str());
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
            return KDAudioErrBadFormat;
        }
        graph_.assign(static_cast<std::size_t>(std::max(maxIn, converter_->maxOutputFrames())) *
                          channels, 0);
        floats_.assign(static_cast<std::size_t>(maxIn) * channels, 0.0f);
        converted_.assign(static_cast<std::size_t>(converter_->maxOutputFrames()) * channels, 0.0f);
        period_.assign(std::max<std::size_t>(converter_->maxOutputFrames(), chunkFrames_) * channels,
                       0);
    }
    thread_ = std::thread([this] { Run(); });
    return KDAudioOk;
}

int KDAlsaDevice::Configure() {
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    int err = snd_pcm_hw_params_any(pcm_, hw);
    if (err >= 0) err = snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (err >= 0) err = snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_S16_LE);
    if (err >= 0) {
        err = snd_pcm_hw_params_set_channels(pcm_, hw, static_cast<unsigned>(format().channels));
    }
    if (err < 0) return err;
    // 44100 Hz when the device offers it; else its own rate, converted here rather than by
    // ALSA's plug layer.
    snd_pcm_hw_params_set_rate_resample(pcm_, hw, 0);
    rate_ = kGraphRate;
    if (snd_pcm_hw_params_test_rate(pcm_, hw, kGraphRate, 0) == 0) {
        err = snd_pcm_hw_params_set_rate(pcm_, hw, kGraphRate, 0);
    } else {
        rate_ = 48000;
        err = snd_pcm_hw_params_set_rate_near(pcm_, hw, &rate_, nullptr);
    }
    if (err < 0) return err;
    // A sound card: one of the stream's buffers in two periods, at the PCM's rate. Anything else
    // (a sound server, ALSA's plug-ins): at least kServerRingMs in kServerPeriods periods. A device
    // that refuses gets the nearest it takes, larger if need be.
    const bool card = snd_pcm_type(pcm_) == SND_PCM_TYPE_HW;
    card_ = card;
    const snd_pcm_uframes_t streamFrames =
        format().bufferFrames > 0 ? static_cast<snd_pcm_uframes_t>(format().bufferFrames)
                                  : kDefaultRingFrames;
    snd_pcm_uframes_t ring = streamFrames * rate_ / kGraphRate;
    snd_pcm_uframes_t periods = 2;
    if (!card) {
        ring = std::max<snd_pcm_uframes_t>(ring, rate_ * kServerRingMs / 1000);
        periods = kServerPeriods;
    }
    snd_pcm_uframes_t period =
        std::clamp<snd_pcm_uframes_t>(ring / periods, kMinPeriodFrames, kMaxPeriodFrames);
    snd_pcm_uframes_t buffer = periods * period;
    snd_pcm_hw_params_set_period_size_near(pcm_, hw, &period, nullptr);
    snd_pcm_hw_params_set_buffer_size_near(pcm_, hw, &buffer);
    err = snd_pcm_hw_params(pcm_, hw);
    if (err < 0) return err;
    err = snd_pcm_get_params(pcm_, &buffer, &periodFrames_);
    if (err < 0) return err;
    ringFrames_ = buffer;
    // Frames move a chunk at a time, never more than one of the stream's buffers: the queue is
    // drawn as the PCM plays, so the stream finds a buffer done only once its time has come.
    chunkFrames_ = std::clamp<snd_pcm_uframes_t>(
        static_cast<snd_pcm_uframes_t>(static_cast<double>(streamFrames) * rate_ / kGraphRate), 1,
        periodFrames_);
    // An input reads a chunk each time it is woken, so it is woken for every chunk.
    const bool input = direction() == KDAudioDirection::Input;
    const snd_pcm_uframes_t wake =
        card || input ? chunkFrames_
                      : std::clamp<snd_pcm_uframes_t>(periodFrames_ * kServerWakePeriods,
                                                      chunkFrames_, buffer / 2);
    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    err = snd_pcm_sw_params_current(pcm_, sw);
    if (err >= 0) err = snd_pcm_sw_params_set_avail_min(pcm_, sw, wake);
    if (err >= 0 && direction() == KDAudioDirection::Output) {
        // Playback starts once the ring is full: the silence it is primed with and a first chunk.
        err = snd_pcm_sw_params_set_start_threshold(pcm_, sw, buffer / periodFrames_ * periodFrames_);
    }
    if (err >= 0) err = snd_pcm_sw_params(pcm_, sw);
    return err;
}

double KDAlsaDevice::ExtraLatencyMs() const {
    return ringFrames_ * 1000.0 / rate_ + ConverterDelayMs();
}

double KDAlsaDevice::ConverterDelayMs() const {
    return converter_ ? converter_->DelayFrames() * 1000.0 / converter_->outputRate() : 0.0;
}

snd_pcm_uframes_t KDAlsaDevice::Produce(std::uint32_t doneTime, const std::int16_t*& frames) {
    frames = period_.data();
    // Only the frames that came from buffers are written: a queue that runs short makes the
    // device wait for the stream rather than play silence the stream never made.
    if (!converter_) {
        return static_cast<snd_pcm_uframes_t>(
            TransferOut(period_.data(), static_cast<int>(chunkFrames_), doneTime));
    }
    const int channels = format().channels;
    const int got = TransferOut(graph_.data(), graphFrames_, doneTime);
    const std::size_t samples = static_cast<std::size_t>(got) * channels;
    for (std::size_t i = 0; i < samples; ++i) floats_[i] = toFloat(graph_[i]);
    const int made = converter_->Process(floats_.data(), got, converted_.data());
    for (std::size_t i = 0; i < static_cast<std::size_t>(made) * channels; ++i) {
        period_[i] = toSample(converted_[i]);
    }
    return static_cast<snd_pcm_uframes_t>(made);
}

void KDAlsaDevice::Consume(const std::int16_t* frames, snd_pcm_uframes_t count) {
    if (!converter_) {
        TransferIn(frames, static_cast<int>(count), clock_.TimeMs());
        return;
    }
    const int channels = format().channels;
    for (std::size_t i = 0; i < count * channels; ++i) floats_[i] = toFloat(frames[i]);
    const int made = converter_->Process(floats_.data(), static_cast<int>(count), converted_.data());
    for (std::size_t i = 0; i < static_cast<std::size_t>(made) * channels; ++i) {
        graph_[i] = toSample(converted_[i]);
    }
    TransferIn(graph_.data(), made, clock_.TimeMs());
}

void KDAlsaDevice::StopEngine() {
    if (thread_.joinable()) thread_.join();
    if (pcm_) {
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }
}

void KDAlsaDevice::Run() {
    KDRealtimeThread::RaiseCurrent();
    if (direction() == KDAudioDirection::Output) {
        RunOutput();
    } else {
        RunInput();
    }
}

bool KDAlsaDevice::AwaitPcm(int& silentMs) {
    int ready = snd_pcm_wait(pcm_, kWaitMs);
    if (ready > 0) {
        silentMs = 0;
        return true;
    }
    if (ready < 0) return Recover(ready);
    silentMs += kWaitMs;
    if (silentMs >= kDeadAfterMs) {
        MarkFailed(KDAudioErrTimeout, "ALSA: the device stopped responding");
        return false;
    }
    return true;
}

bool KDAlsaDevice::AwaitSpace(snd_pcm_uframes_t frames, int& silentMs) {
    // A PCM that has the room is written at once: waiting would last until it has room for
    // its wake-up mark, which a PCM not yet started (being primed) never signals.
    const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail >= 0 && static_cast<snd_pcm_uframes_t>(avail) >= frames) {
        silentMs = 0;
        return true;
    }
    return AwaitPcm(silentMs);
}

snd_pcm_uframes_t KDAlsaDevice::Held() {
    // From what the PCM has room for: it never waits on a sound server, as asking the server
    // for its delay may.
    const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail < 0) return 0;
    const auto room = std::min(static_cast<snd_pcm_uframes_t>(avail), ringFrames_);
    return ringFrames_ - room;
}

void KDAlsaDevice::NoteStall() {
    if (card_) return;
    using namespace std::chrono;
    if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) {
        timing_ = false;
        return;
    }
    const auto now = steady_clock::now();
    const double played = static_cast<double>(written_) - static_cast<double>(Held());
    if (!timing_) {
        timing_ = true;
        timingStart_ = lastCheck_ = windowStart_ = now;
        playedAtStart_ = played;
        lagFloor_ = 0.0;
        leastBehind_ = 0.0;
        return;
    }
    const double lag = duration<double>(now - timingStart_).count() * rate_ - (played - playedAtStart_);
    // The floor follows the lag down at once and up only slowly, as far as a server's clock may
    // drift from the machine's (0.1 %); a jump above it is silence the server put in.
    lagFloor_ = std::min(lag, lagFloor_ + duration<double>(now - lastCheck_).count() * rate_ * 0.001);
    lastCheck_ = now;
    const double allowed = static_cast<double>(periodFrames_) + rate_ * kStallSlackMs / 1000.0;
    leastBehind_ = std::min(leastBehind_, lag - lagFloor_);
    const bool stayedBehind = now - windowStart_ >= kBehindWindow &&
                              leastBehind_ > rate_ * kBehindMs / 1000.0;
    if (lag - lagFloor_ > allowed || stayedBehind) {
        xruns_.fetch_add(1, std::memory_order_relaxed);
        lagFloor_ = lag;
    }
    if (now - windowStart_ >= kBehindWindow || stayedBehind) {
        windowStart_ = now;
        leastBehind_ = lag - lagFloor_;
    }
}

bool KDAlsaDevice::Prime(int& silentMs) {
    const int channels = format().channels;
    const snd_pcm_uframes_t most = silence_.size() / static_cast<std::size_t>(channels);
    const snd_pcm_uframes_t silence = ringFrames_ > chunkFrames_ ? ringFrames_ - chunkFrames_ : 0;
    snd_pcm_uframes_t left = silence;
    while (left > 0 && !Stopping()) {
        if (!AwaitSpace(std::min(left, most), silentMs)) return false;
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, silence_.data(), std::min(left, most));
        if (n < 0) {
            if (!Recover(static_cast<int>(n))) return false;
            left = silence;  // prepared afresh: from the start
            continue;
        }
        left -= static_cast<snd_pcm_uframes_t>(n);
        written_ += static_cast<std::uint64_t>(n);
    }
    primed_ = true;
    return true;
}

bool KDAlsaDevice::AwaitRoom(int& silentMs) {
    while (!Stopping()) {
        const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
        if (avail < 0) {
            if (!Recover(static_cast<int>(avail))) return false;
            if (!primed_ && !Prime(silentMs)) return false;
            continue;
        }
        if (static_cast<snd_pcm_uframes_t>(avail) >= chunkFrames_) return true;
        if (!AwaitPcm(silentMs)) return false;
    }
    return true;
}

bool KDAlsaDevice::MayDraw() {
    // The stream takes a queue whose every buffer is done for an underrun, and repeats a buffer
    // to cover it. So the last frame queued is drawn only when the PCM needs it: while the PCM
    // still holds more than a period, the device waits for the stream to queue the next buffer
    // instead. A stream that is late then shows as the PCM's own underrun, counted, and never
    // as sound played twice. A PCM not yet running is filled regardless.
    const int wanted = converter_ ? graphFrames_ : static_cast<int>(chunkFrames_);
    if (QueuedFrames() > wanted) return true;
    if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return true;
    const snd_pcm_uframes_t held = Held();
    if (held <= periodFrames_) return true;
    const auto untilLow = std::chrono::microseconds((held - periodFrames_) * 1000000 / rate_);
    return WaitForQueued(wanted, std::min<std::chrono::microseconds>(
                                     untilLow, std::chrono::milliseconds(kWaitMs)));
}

bool KDAlsaDevice::WriteAll(const std::int16_t* frames, snd_pcm_uframes_t count, int& silentMs) {
    const int channels = format().channels;
    snd_pcm_uframes_t offset = 0;
    while (offset < count && !Stopping()) {
        if (!primed_ && !Prime(silentMs)) return false;
        if (!AwaitSpace(count - offset, silentMs)) return false;
        const snd_pcm_sframes_t n =
            snd_pcm_writei(pcm_, frames + offset * channels, count - offset);
        if (n < 0) {
            if (!Recover(static_cast<int>(n))) return false;
            continue;
        }
        // A blocking write that takes less than it was given was cut short by the PCM.
        if (static_cast<snd_pcm_uframes_t>(n) < count - offset) {
            xruns_.fetch_add(1, std::memory_order_relaxed);
        }
        offset += static_cast<snd_pcm_uframes_t>(n);
        written_ += static_cast<std::uint64_t>(n);
    }
    return true;
}

void KDAlsaDevice::RunOutput() {
    int silentMs = 0;
    primed_ = false;
    written_ = 0;
    timing_ = false;
    while (!Stopping() && !failed()) {
        if (!WaitForWork(std::chrono::milliseconds(50))) continue;
        if (!primed_ && !Prime(silentMs)) return;
        // The queue is drawn only once the PCM can take what is drawn.
        if (!AwaitRoom(silentMs)) return;
        if (Stopping()) break;
        // Once the stream stops queueing (its fade-out is the last buffer) the ring runs down
        // on purpose: only a fed device is watched.
        if (QueuedFrames() > 0) NoteStall();
        if (!MayDraw()) continue;
        // A buffer counts as done once its last frame is in the PCM; it sounds after what the
        // PCM still holds.
        const std::uint32_t doneTime =
            clock_.TimeMs() +
            static_cast<std::uint32_t>((Held() + chunkFrames_) * 1000 / rate_ + ConverterDelayMs());
        const std::int16_t* frames = nullptr;
        const snd_pcm_uframes_t count = Produce(doneTime, frames);
        if (!WriteAll(frames, count, silentMs)) return;
    }
    if (!failed()) {
        // Let what the PCM still holds play out (the stream's fade-out), then stop.
        const snd_pcm_uframes_t held = Held();
        if (held > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(
                std::min<long>(static_cast<long>(held * 1000 / rate_) + 1, 500)));
        }
        snd_pcm_drop(pcm_);
    }
}

void KDAlsaDevice::RunInput() {
    int silentMs = 0;
    bool reading = false;
    while (!Stopping() && !failed()) {
        if (!Active()) {
            if (reading) {
                snd_pcm_drop(pcm_);
                reading = false;
            }
            WaitForWork(std::chrono::milliseconds(20));
            continue;
        }
        if (!reading) {
            snd_pcm_prepare(pcm_);
            snd_pcm_start(pcm_);
            reading = true;
        }
        if (!AwaitPcm(silentMs)) return;
        snd_pcm_sframes_t n = snd_pcm_readi(pcm_, period_.data(), chunkFrames_);
        if (n < 0) {
            if (!Recover(static_cast<int>(n))) return;
            continue;
        }
        if (static_cast<snd_pcm_uframes_t>(n) < chunkFrames_) {
            xruns_.fetch_add(1, std::memory_order_relaxed);
        }
        Consume(period_.data(), static_cast<snd_pcm_uframes_t>(n));
    }
}

bool KDAlsaDevice::Recover(int err) {
    if (err == -EAGAIN || err == -EINTR) return true;
    if (err == -EPIPE || err == -ESTRPIPE) xruns_.fetch_add(1, std::memory_order_relaxed);
    if (snd_pcm_recover(pcm_, err, 1) >= 0) {
        if (direction() == KDAudioDirection::Input) {
            snd_pcm_start(pcm_);
        } else {
            primed_ = false;  // prepared afresh: the ring is empty
            written_ = 0;
            timing_ = false;
        }
        return true;
    }
    MarkFailed(err == -ENODEV ? KDAudioErrDeviceLost : KDAudioErrUnspecified,
               alsaText("device", err).c_str());
    return false;
}
