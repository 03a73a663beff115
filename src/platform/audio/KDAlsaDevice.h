#pragma once

#include <alsa/asoundlib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/KDRateConverter.h"

#include "platform/audio/KDGraphRate.h"
#include "platform/audio/KDQueuedDevice.h"

// One open ALSA PCM. Its thread moves one ALSA period at a time between the queued buffers and
// the PCM with blocking reads and writes; an underrun or overrun of the PCM is recovered, any
// other failure makes the device fail with ALSA's own message.
//
// The PCM runs at 44100 Hz when it offers that rate, else at its own rate with a rate converter
// on the device thread. Its ring holds one of the stream's buffers in two periods (counted in
// frames), or the nearest the device accepts.
class KDAlsaDevice : public KDQueuedDevice {
public:
    KDAlsaDevice(KDAudioDirection direction, const KDWaveFormat& format,
                 KDAudioDeviceClient& client, const KDWaveClock& clock);
    ~KDAlsaDevice() override;

    // Opens and configures the PCM and starts the thread; on failure returns the code and text.
    int OpenPcm(const std::string& name, std::string& error);

    int Rate() const override { return static_cast<int>(rate_); }
    double ExtraLatencyMs() const override;

protected:
    void StopEngine() override;

private:
    void Run();
    void RunOutput();
    void RunInput();
    // Handles a negative result of a read or write; false when the device cannot go on.
    bool Recover(int err);
    // Waits for the PCM to be ready; false when it stayed silent for too long (device gone).
    bool AwaitPcm(int& silentMs);
    // Sets access, format, channels, rate and ring; a negative ALSA code on failure.
    int Configure();
    // Output: the next period's frames at the PCM's rate, taken from the queued buffers.
    snd_pcm_uframes_t Produce(std::uint32_t doneTime, const std::int16_t*& frames);
    // Input: `frames` frames at the PCM's rate, handed to the queued buffers.
    void Consume(const std::int16_t* frames, snd_pcm_uframes_t count);
    double ConverterDelayMs() const;

    snd_pcm_t* pcm_ = nullptr;
    snd_pcm_uframes_t periodFrames_ = 512;
    snd_pcm_uframes_t ringFrames_ = 0;
    unsigned rate_ = KDGraphRate;
    std::vector<std::int16_t> period_;
    // Only when the PCM runs at another rate: the converter and its buffers.
    std::unique_ptr<KDRateConverter> converter_;
    int graphFrames_ = 0;  // frames at 44100 Hz per period
    std::vector<std::int16_t> graph_;
    std::vector<float> floats_;
    std::vector<float> converted_;
    std::thread thread_;
};
