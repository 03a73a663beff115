// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/KDWaveProcessor.h"
#include "audio/KDWaveStream.h"
#include "control/VTMidiInputs.h"
#include "signal/SGConstants.h"
#include "signal/SGSignal.h"

class KDMidiDriver;
class SGDynSigContext;
class VTIOContraptionPool;
class VTMidiControlServer;
class VTSettingsStore;

// Makes the patch audible. It owns the wave stream and the two MIDI inputs, keeps the user's
// device choice for each of the eight logical inputs ("SoundIn", "AuxIn1" ... "AuxIn7") and
// outputs ("SoundOut", "AuxOut1" ... "AuxOut7"), maps the device contraptions that exist onto
// open devices and channel pairs at every start, and serves the stream's buffer callback: the
// signal context runs block by block while samples move between the devices and the
// contraptions, meters are kept, and every eighth block a snapshot of meters and clock is
// stamped with the time its audio will be heard.
//
// The device choices and buffer settings are read from the settings store when the engine is
// made and written back when it is destroyed.
//
// StartAudio, StopAudio, UpdateDeviceUse and the setters run on the user-interface thread;
// OnProcess runs on the stream's output thread.
class VTRealTimeEngine : public KDWaveProcessor {
public:
    static constexpr int kLogicalCount = 8;
    static constexpr int kRingSize = 60;
    static constexpr int kSnapshotBlocks = 8;
    static constexpr float kMeterDecay = 0.59523811f;
    static constexpr double kBlockMs = SGBlockSize * 1000.0 / SGSampleRate;
    // The buffers a first start (nothing stored yet) asks for: 2 x 256 frames out. The inputs
    // keep one buffer more, since a late input costs a dropout too.
    static constexpr int kFirstStartBufferFrames = 256;
    static constexpr int kFirstStartOutputBuffers = 2;
    static constexpr int kFirstStartInputBuffers = 3;

    struct MeterSnapshot {
        std::array<float, 2 * kLogicalCount> inputMeters{};
        std::array<float, 2 * kLogicalCount> outputMeters{};
        std::int32_t clockTicks = 0;
        std::uint32_t playTime = 0;
    };

    // What one start mapped: per logical input or output its device slot (−1 for none) and the
    // first channel of its pair, per slot its channel count.
    struct Mapping {
        std::array<int, kLogicalCount> slot{};
        std::array<int, kLogicalCount> offset{};
        std::array<int, kSlots> channels{};
    };
    struct IdlePair {
        int slot = 0;
        int firstChannel = 0;
    };

    VTRealTimeEngine(KDAudioSystem& system, VTIOContraptionPool& pool, VTSettingsStore& settings,
                    KDMidiDriver& midiDriver, VTMidiControlServer& midiServer,
                    SGDynSigContext* context = nullptr);
    ~VTRealTimeEngine() override;
    VTRealTimeEngine(const VTRealTimeEngine&) = delete;
    VTRealTimeEngine& operator=(const VTRealTimeEngine&) = delete;

    KDWaveStream& WaveStream() { return stream_; }
    VTMidiInputs& MidiInputs() { return midi_; }
    const VTMidiInputs& MidiInputs() const { return midi_; }

    // The document's signal context; none runs nothing and plays silence. Change it only while
    // audio is off.
    // UI thread. The context runs on the processing threads chosen below.
    void SetSignalContext(SGDynSigContext* context);
    SGDynSigContext* SignalContext() const { return context_; }

    // Device choices: indices into the stream's device names, 0 = "(None)". They take effect
    // at the next start. A new choice replaces a stored device that has gone (below).
    int InDevice(int i) const { return inDevice_[i]; }
    int OutDevice(int i) const { return outDevice_[i]; }
    void SetInDevice(int i, int index);
    void SetOutDevice(int i, int index);

    // A device the settings name for a logical input or output, or for a MIDI input, that is
    // not listed now (a sound card unplugged, a server not running). Its choice reads as
    // "(None)" (the first MIDI device listed, for MIDI) until the user chooses again; until
    // then the settings keep naming it, for when it comes back.
    struct MissingDevice {
        std::string role;    // "SoundOut", "AuxIn3", "MIDI controllers", "MIDI sync"
        std::string stored;  // "\"JACK\"", or "number 7 of the list then" from older settings
        std::string name;    // what the settings keep naming: "JACK"; empty for a number
    };
    std::vector<MissingDevice> MissingDevices() const;
    // What the window's status bar says of them: "The device stored in the settings for
    // SoundOut ("JACK") is not there any more; ..."; empty when every one is there.
    std::string MissingDevicesText() const;
    // The main output's or input's entry of MissingDevices(); empty when it is there.
    std::string VanishedOutDevice() const { return keptOut_[0].stored; }
    std::string VanishedInDevice() const { return keptIn_[0].stored; }

    // Every device choice, kept devices included: a run that plays on other devices for a
    // while (the window's fall-back to "Null Output") puts them back before they are stored.
    struct DeviceChoices {
        std::array<int, kLogicalCount> in{};
        std::array<int, kLogicalCount> out{};
        std::array<MissingDevice, kLogicalCount> keptIn{};
        std::array<MissingDevice, kLogicalCount> keptOut{};
    };
    DeviceChoices SavedDeviceChoices() const;
    void RestoreDeviceChoices(const DeviceChoices& choices);

    // Returns true; device failures raise EWaveOutError or EWaveInError, and audio stays off.
    bool StartAudio();
    void StopAudio();
    bool IsAudioRunning() const { return running_; }
    // After any change that may add or remove device contraptions or change "UseADC":
    // restarts audio when the set of inputs and outputs needed differs from the last start.
    void UpdateDeviceUse();

    // The buffer cycle, installed as the stream's processor.
    void OnProcess(KDWaveStream& stream, const std::int16_t* const* inputs, std::uint32_t playTime,
                   int frames, std::int16_t* const* outputs) override;
    // The same cycle for a device that runs it itself (JACK): float samples, one block a call.
    void OnProcessFloat(KDWaveStream& stream, const float* const* inputs, std::uint32_t playTime,
                        int frames, float* const* outputs) override;

    // The newest snapshot whose audio has started to sound (the main window's meter timer).
    MeterSnapshot CurrentMeterSnapshot();
    bool TakeOverloadIndicator();
    // The status bar's text for the stream's processing load.
    std::string CpuLoadText() const;
    // The status bar's text beside it while the devices run: "JACK at 48000 Hz: latency 8.7 ms,
    // 0 xruns". Empty while no device runs.
    std::string DeviceStatusText() const;

    float InputMeter(int i, int channel) const { return inMeters_[2 * i + channel]; }
    float OutputMeter(int i, int channel) const { return outMeters_[2 * i + channel]; }

    // The mapping of the last start.
    const Mapping& InputMapping() const { return inMap_; }
    const Mapping& OutputMapping() const { return outMap_; }
    const std::array<int, kLogicalCount>& OutputOrder() const { return outOrder_; }
    int IdlePairCount() const { return idleCount_; }
    const IdlePair& IdlePairAt(int k) const { return idle_[k]; }
    // Builds the mapping tables and sets the stream's devices without starting anything.
    void MapDevices();

    // The stored "WaveStream" and "MidiAndSync" values.
    // "Processing threads": the threads that process the patch, the audio thread included.
    int ProcessingThreads() const { return processingThreads_; }
    void SetProcessingThreads(int threads);

    void ReadSettings();
    void WriteSettings();

private:
    using Needed = std::array<bool, kLogicalCount>;
    enum class Side { Input, Output };

    Needed NeededInputs() const;
    Needed NeededOutputs() const;
    void ResetMeters();
    void MapSide(Side side, const std::array<int, kLogicalCount>& choice, const Needed& needed,
                 Mapping& map);
    void BuildOutputOrder();
    void FindIdlePairs();
    int DeviceChannels(Side side, int index) const;
    int StoredDevice(Side side, int i, int current, MissingDevice& kept);
    std::string StoredName(Side side, int i) const;
    static std::string RoleName(Side side, int i);

    // The buffer cycle, on the device's thread, for 16-bit and float device samples.
    template <typename Sample>
    void RunBuffer(KDWaveStream& stream, const Sample* const* inputs, std::uint32_t playTime,
                   int frames, Sample* const* outputs);
    template <typename Sample>
    void ReadInputs(const Sample* const* inputs, int o);
    template <typename Sample>
    void WriteOutputs(Sample* const* outputs, int o);
    template <typename Sample>
    void WriteGroup(Sample* out, int stride, const SGSignal& left, const SGSignal& right,
                    float& peakLeft, float& peakRight);
    void TakeSnapshot(double t);
    template <typename Sample>
    void SilenceIdlePairs(Sample* const* outputs, int frames);

    KDWaveStream stream_;
    VTMidiInputs midi_;
    KDMidiDriver* midiDriver_ = nullptr;
    VTIOContraptionPool& pool_;
    VTSettingsStore& settings_;
    SGDynSigContext* context_;
    int processingThreads_;

    std::array<int, kLogicalCount> inDevice_{};
    std::array<int, kLogicalCount> outDevice_{};
    // Stored devices that are not listed now, written back while the choice is left alone;
    // `stored` is empty where the device is there.
    std::array<MissingDevice, kLogicalCount> keptIn_{};
    std::array<MissingDevice, kLogicalCount> keptOut_{};
    bool running_ = false;

    Mapping inMap_;
    Mapping outMap_;
    std::array<int, kLogicalCount> outOrder_{};
    std::array<IdlePair, kLogicalCount> idle_{};
    int idleCount_ = 0;
    Needed inNeeded_{};
    Needed outNeeded_{};

    std::array<float, 2 * kLogicalCount> inMeters_{};
    std::array<float, 2 * kLogicalCount> outMeters_{};
    std::array<MeterSnapshot, kRingSize> ring_{};
    // Published after its record is written: a device that runs the cycle itself (JACK) does not
    // take the stream's processing lock, so the reader relies on this order alone.
    std::atomic<int> writeIndex_{0};
    int readIndex_ = 0;
    int countdown_ = 0;
    std::atomic<bool> overload_{false};

    SGSignal mixLeft_;
    SGSignal mixRight_;
};
