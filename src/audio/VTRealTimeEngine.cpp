// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/VTRealTimeEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

#include "audio/EWaveError.h"
#include "audio/VTIOContraptionPool.h"
#include "audio/VTSoundIn.h"
#include "control/VTNoteInputs.h"
#include "platform/KDTimeBase.h"
#include "platform/VTSettingsKeys.h"
#include "platform/VTSettingsStore.h"
#include "platform/midi/KDMidiDriver.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGLiveThread.h"
#include "signal/SGWorkerPool.h"

namespace {

constexpr const char* kWave = VTSettingsKeys::WaveStream;
constexpr const char* kMidi = VTSettingsKeys::MidiAndSync;
// A value older versions do not know and pass over.
constexpr const char* kProcessingThreadsValue = "ProcessingThreads";
// The device choices by name, beside the numbers ("InDevice0" ...) older versions read.
constexpr const char* kInDeviceName = "InDeviceName";
constexpr const char* kOutDeviceName = "OutDeviceName";
constexpr int kBlock = static_cast<int>(SGBlockSize);
// Added to the time the program needs to answer a message when it follows a MIDI clock.
constexpr double kSyncMarginMs = 2.0;
constexpr float kFromDevice = 1.0f / 32768.0f;

std::string Indexed(const char* name, int i) { return name + std::to_string(i); }

// × 32767 truncated toward zero and clamped to ±32767; a NaN from a faulty graph is silence.
inline std::int16_t ToDevice(float s) {
    float v = s * 32767.0f;
    if (!(v == v)) return 0;
    v = std::clamp(v, -32767.0f, 32767.0f);
    return static_cast<std::int16_t>(v);
}

inline float Decayed(float meter, float peak) { return std::max(meter * 0.59523811f, peak); }

// The two sample formats the devices take: 16-bit from the wave devices, float from a device
// that runs the cycle itself (JACK). Peaks are taken per sample; the divisions are monotonic, so
// the 16-bit meters equal those of the largest magnitude divided once.
template <typename Sample>
struct DeviceSamples;

template <>
struct DeviceSamples<std::int16_t> {
    static float In(std::int16_t s) { return static_cast<float>(s) * kFromDevice; }
    static float InPeak(std::int16_t s) { return static_cast<float>(std::abs(int{s})) / 32766.0f; }
    static std::int16_t Out(float s) { return ToDevice(s); }
    static float OutPeak(std::int16_t v) { return static_cast<float>(std::abs(int{v})) * kFromDevice; }
};

template <>
struct DeviceSamples<float> {
    static float In(float s) { return s; }
    static float InPeak(float s) { return std::abs(s); }
    // Full scale is the limit, as on the wave devices; a NaN from a faulty graph is silence.
    static float Out(float s) { return s == s ? std::clamp(s, -1.0f, 1.0f) : 0.0f; }
    static float OutPeak(float v) { return std::abs(v); }
};

}  // namespace

VTRealTimeEngine::VTRealTimeEngine(KDAudioSystem& system, VTIOContraptionPool& pool,
                                 VTSettingsStore& settings, KDMidiDriver& midiDriver,
                                 VTMidiControlServer& midiServer, SGDynSigContext* context)
    : stream_(system),
      midi_(midiDriver, midiServer),
      pool_(pool),
      settings_(settings),
      context_(context),
      processingThreads_(SGWorkerPool::defaultThreadCount()) {
    // The "MIDI In" contraptions open their devices through the same driver.
    VTNoteInputs::instance().setDriver(&midiDriver);
    midiDriver_ = &midiDriver;
    if (stream_.InputDeviceNames().size() > 1) inDevice_[0] = 1;
    if (stream_.OutputDeviceNames().size() > 1) outDevice_[0] = 1;
    outOrder_ = {0, 1, 2, 3, 4, 5, 6, 7};
    inMap_.slot.fill(-1);
    outMap_.slot.fill(-1);
    stream_.SetOnProcess(this);
    ReadSettings();
}

VTRealTimeEngine::~VTRealTimeEngine() {
    // A device that fails while stopping must not keep the settings from being saved.
    try {
        StopAudio();
    } catch (const EWaveError&) {
    }
    stream_.SetOnProcess(nullptr);
    if (VTNoteInputs::instance().driver() == midiDriver_) VTNoteInputs::instance().setDriver(nullptr);
    WriteSettings();
}

// --- stored settings

void VTRealTimeEngine::ReadSettings() {
    if (!settings_.keyExists(kWave)) {
        // A first start asks for little output buffering: two blocks' worth (11.6 ms). Settings
        // stored by any version keep their own sizes.
        stream_.SetOutputBufferSize(kFirstStartBufferFrames * 4);
        stream_.SetOutputBufferCount(kFirstStartOutputBuffers);
        stream_.SetInputBufferSize(kFirstStartBufferFrames * 4);
        stream_.SetInputBufferCount(kFirstStartInputBuffers);
    } else {
        for (int i = 0; i < kLogicalCount; ++i) {
            inDevice_[i] = StoredDevice(Side::Input, i, inDevice_[i], keptIn_[i]);
            outDevice_[i] = StoredDevice(Side::Output, i, outDevice_[i], keptOut_[i]);
        }
        auto count = [&](const char* name, int current) {
            auto v = settings_.readInteger(kWave, name);
            if (!v) return current;
            return (*v < 2 || *v > 8) ? 4 : static_cast<int>(*v);
        };
        auto size = [&](const char* name, int current) {
            auto v = settings_.readInteger(kWave, name);
            return v ? static_cast<int>(*v) : current;
        };
        stream_.SetInputBufferSize(size("InputBufferSize", stream_.InputBufferSize()));
        stream_.SetInputBufferCount(count("InputBufferCount", stream_.InputBufferCount()));
        stream_.SetOutputBufferSize(size("OutputBufferSize", stream_.OutputBufferSize()));
        stream_.SetOutputBufferCount(count("OutputBufferCount", stream_.OutputBufferCount()));
        if (auto v = settings_.readBool(kWave, "Overdrive")) stream_.SetOverdrive(*v);
    }
    if (auto v = settings_.readInteger(kWave, kProcessingThreadsValue))
        processingThreads_ = std::clamp(static_cast<int>(*v), 1, SGWorkerPool::kMaxThreads);
    // Input buffers are never shorter than output buffers, stored or not.
    if (stream_.InputBufferSize() < stream_.OutputBufferSize())
        stream_.SetInputBufferSize(stream_.OutputBufferSize());

    if (settings_.keyExists(kMidi)) {
        // A name, where there is one, is the choice; older settings hold numbers only, which
        // are read this once and stored as names from then on.
        auto controllersName =
            settings_.readString(kMidi, VTMidiInputs::kControllersDeviceNameValue);
        auto syncName = settings_.readString(kMidi, VTMidiInputs::kSyncInDeviceNameValue);
        auto controllers = settings_.readInteger(kMidi, VTMidiInputs::kControllersDeviceValue);
        auto sync = settings_.readInteger(kMidi, VTMidiInputs::kSyncInDeviceValue);
        midi_.ApplyStoredDevices(controllers && !controllersName ? *controllers
                                                                 : midi_.ControllersDevice(),
                                 sync && !syncName ? *sync : midi_.SyncInDevice());
        if (controllersName || syncName)
            midi_.ApplyStoredNames(controllersName ? *controllersName : midi_.ControllersChoice(),
                                   syncName ? *syncName : midi_.SyncInChoice());
    }
}

// A device choice as stored: by name, or from older settings by number, which is read this
// once and stored as a name from then on. A name not listed now leaves the choice at "(None)"
// and is kept, to be stored again until the user chooses another.
int VTRealTimeEngine::StoredDevice(Side side, int i, int current, MissingDevice& kept) {
    const bool input = side == Side::Input;
    const auto& names = input ? stream_.InputDeviceNames() : stream_.OutputDeviceNames();
    const int listed = static_cast<int>(names.size());
    kept = MissingDevice{};
    kept.role = RoleName(side, i);
    const std::string nameValue = Indexed(input ? kInDeviceName : kOutDeviceName, i);
    if (auto name = settings_.readString(kWave, nameValue)) {
        for (int k = 0; k < listed; ++k) {
            if (names[k] == *name) return k;
        }
        kept.stored = "\"" + *name + "\"";
        kept.name = *name;
        return 0;
    }
    auto v = settings_.readInteger(kWave, Indexed(input ? "InDevice" : "OutDevice", i));
    if (!v) return current;
    if (*v >= listed) kept.stored = "number " + std::to_string(*v) + " of the list then";
    return (*v < 0 || *v >= listed) ? 0 : static_cast<int>(*v);
}

std::string VTRealTimeEngine::RoleName(Side side, int i) {
    if (side == Side::Input) return i == 0 ? "SoundIn" : "AuxIn" + std::to_string(i);
    return i == 0 ? "SoundOut" : "AuxOut" + std::to_string(i);
}

void VTRealTimeEngine::SetInDevice(int i, int index) {
    if (index != inDevice_[i]) keptIn_[i] = MissingDevice{};
    inDevice_[i] = index;
}

void VTRealTimeEngine::SetOutDevice(int i, int index) {
    if (index != outDevice_[i]) keptOut_[i] = MissingDevice{};
    outDevice_[i] = index;
}

std::vector<VTRealTimeEngine::MissingDevice> VTRealTimeEngine::MissingDevices() const {
    std::vector<MissingDevice> missing;
    for (const auto* kept : {&keptOut_, &keptIn_}) {
        for (const MissingDevice& d : *kept) {
            if (!d.stored.empty()) missing.push_back(d);
        }
    }
    auto midi = [&](const char* role, const std::string& name) {
        if (!name.empty()) missing.push_back(MissingDevice{role, "\"" + name + "\"", name});
    };
    midi("MIDI controllers", midi_.MissingControllersDevice());
    midi("MIDI sync", midi_.MissingSyncInDevice());
    return missing;
}

std::string VTRealTimeEngine::MissingDevicesText() const {
    const std::vector<MissingDevice> missing = MissingDevices();
    if (missing.empty()) return {};
    std::string text = missing.size() == 1 ? "The device stored in the settings for "
                                           : "The devices stored in the settings for ";
    for (std::size_t k = 0; k < missing.size(); ++k) {
        if (k > 0) text += k + 1 == missing.size() ? " and " : ", ";
        text += missing[k].role;
        text += " (";
        text += missing[k].stored;
        text += ")";
    }
    text += missing.size() == 1
                ? " is not there any more; choose another in Settings, or plug it in and restart"
                : " are not there any more; choose others in Settings, or plug them in and restart";
    return text;
}

VTRealTimeEngine::DeviceChoices VTRealTimeEngine::SavedDeviceChoices() const {
    return DeviceChoices{inDevice_, outDevice_, keptIn_, keptOut_};
}

void VTRealTimeEngine::RestoreDeviceChoices(const DeviceChoices& choices) {
    inDevice_ = choices.in;
    outDevice_ = choices.out;
    keptIn_ = choices.keptIn;
    keptOut_ = choices.keptOut;
}

std::string VTRealTimeEngine::StoredName(Side side, int i) const {
    const MissingDevice& kept = side == Side::Input ? keptIn_[i] : keptOut_[i];
    if (!kept.name.empty()) return kept.name;
    const auto& names =
        side == Side::Input ? stream_.InputDeviceNames() : stream_.OutputDeviceNames();
    const int index = side == Side::Input ? inDevice_[i] : outDevice_[i];
    return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : names.front();
}

void VTRealTimeEngine::WriteSettings() {
    for (int i = 0; i < kLogicalCount; ++i) {
        settings_.writeInteger(kWave, Indexed("InDevice", i), inDevice_[i]);
        settings_.writeInteger(kWave, Indexed("OutDevice", i), outDevice_[i]);
    }
    // The names beside the numbers: a later start finds each device wherever it is listed
    // then, and older versions still read the numbers.
    for (int i = 0; i < kLogicalCount; ++i) {
        settings_.writeString(kWave, Indexed(kInDeviceName, i), StoredName(Side::Input, i));
        settings_.writeString(kWave, Indexed(kOutDeviceName, i), StoredName(Side::Output, i));
    }
    settings_.writeInteger(kWave, "InputBufferSize", stream_.InputBufferSize());
    settings_.writeInteger(kWave, "InputBufferCount", stream_.InputBufferCount());
    settings_.writeInteger(kWave, "OutputBufferSize", stream_.OutputBufferSize());
    settings_.writeInteger(kWave, "OutputBufferCount", stream_.OutputBufferCount());
    settings_.writeBool(kWave, "Overdrive", stream_.Overdrive());
    // Kept only when chosen, so that settings where nobody chose stay as they were.
    if (processingThreads_ != SGWorkerPool::defaultThreadCount())
        settings_.writeInteger(kWave, kProcessingThreadsValue, processingThreads_);
    else if (settings_.valueExists(kWave, kProcessingThreadsValue))
        settings_.deleteValue(kWave, kProcessingThreadsValue);
    settings_.writeInteger(kMidi, VTMidiInputs::kControllersDeviceValue, midi_.ControllersDevice());
    settings_.writeInteger(kMidi, VTMidiInputs::kSyncInDeviceValue, midi_.SyncInDevice());
    settings_.writeString(kMidi, VTMidiInputs::kControllersDeviceNameValue,
                          midi_.ControllersChoice());
    settings_.writeString(kMidi, VTMidiInputs::kSyncInDeviceNameValue, midi_.SyncInChoice());
    settings_.flush();
}

void VTRealTimeEngine::SetSignalContext(SGDynSigContext* context) {
    context_ = context;
    if (context_) context_->setThreadCount(processingThreads_);
}

void VTRealTimeEngine::SetProcessingThreads(int threads) {
    processingThreads_ = std::clamp(threads, 1, SGWorkerPool::kMaxThreads);
    if (context_) context_->setThreadCount(processingThreads_);
}

// --- starting and stopping

VTRealTimeEngine::Needed VTRealTimeEngine::NeededInputs() const {
    Needed n{};
    n[0] = pool_.soundInUsesDevice();
    for (int k = 1; k < kLogicalCount; ++k) n[k] = pool_.inputInUse(k);
    return n;
}

VTRealTimeEngine::Needed VTRealTimeEngine::NeededOutputs() const {
    Needed n{};
    for (int k = 0; k < kLogicalCount; ++k) n[k] = pool_.outputInUse(k);
    return n;
}

void VTRealTimeEngine::ResetMeters() {
    writeIndex_.store(0);
    readIndex_ = countdown_ = 0;
    ring_.fill(MeterSnapshot{});
    inMeters_.fill(0.0f);
    outMeters_.fill(0.0f);
    overload_ = false;
    midi_.chase().resetLock();
}

int VTRealTimeEngine::DeviceChannels(Side side, int index) const {
    int c = side == Side::Input ? stream_.InputDeviceChannelCount(index)
                                : stream_.OutputDeviceChannelCount(index);
    return std::max(c, 2);
}

void VTRealTimeEngine::MapSide(Side side, const std::array<int, kLogicalCount>& choice,
                              const Needed& needed, Mapping& map) {
    // Channel pairs: the k-th logical I/O on a device takes the k-th pair, wrapping round
    // the device's pairs (an odd last channel is never used).
    for (int i = 0; i < kLogicalCount; ++i) {
        map.offset[i] = 0;
        if (choice[i] == 0) continue;
        int earlier = 0;
        for (int j = 0; j < i; ++j) earlier += choice[j] == choice[i];
        const int pairs = DeviceChannels(side, choice[i]) / 2;
        map.offset[i] = 2 * (earlier % pairs);
    }
    // Slots: one per device that a needed I/O uses, in order of first use.
    std::array<int, kSlots> slotDevice{};
    int used = 0;
    map.channels.fill(0);
    for (int i = 0; i < kLogicalCount; ++i) {
        map.slot[i] = -1;
        if (!needed[i] || choice[i] == 0) continue;
        int s = 0;
        while (s < used && slotDevice[s] != choice[i]) ++s;
        if (s == used) slotDevice[used++] = choice[i];
        map.slot[i] = s;
        map.channels[s] = std::max(map.channels[s], map.offset[i] + 2);
    }
    for (int s = 0; s < kSlots; ++s) {
        const int device = s < used ? slotDevice[s] : 0;
        const int channels = s < used ? map.channels[s] : 2;
        if (side == Side::Input) {
            stream_.SetInputDevices(s, device);
            stream_.SetInputDeviceChannels(s, channels);
        } else {
            stream_.SetOutputDevices(s, device);
            stream_.SetOutputDeviceChannels(s, channels);
        }
    }
    const int mask = (1 << used) - 1;
    if (side == Side::Input)
        stream_.SetInputDeviceMask(mask);
    else
        stream_.SetOutputDeviceMask(mask);
}

void VTRealTimeEngine::BuildOutputOrder() {
    std::array<bool, kLogicalCount> placed{};
    int n = 0;
    for (int i = 0; i < kLogicalCount; ++i) {
        if (placed[i] || outMap_.slot[i] < 0) continue;
        outOrder_[n++] = i;
        placed[i] = true;
        for (int j = i + 1; j < kLogicalCount; ++j) {
            if (placed[j] || outMap_.slot[j] != outMap_.slot[i] ||
                outMap_.offset[j] != outMap_.offset[i])
                continue;
            outOrder_[n++] = j;
            placed[j] = true;
        }
    }
    for (int i = 0; i < kLogicalCount; ++i)
        if (!placed[i]) outOrder_[n++] = i;
}

void VTRealTimeEngine::FindIdlePairs() {
    idleCount_ = 0;
    for (int s = 0; s < kSlots; ++s) {
        if (outMap_.channels[s] <= 2) continue;
        for (int first = 0; first < outMap_.channels[s]; first += 2) {
            bool inUse = false;
            for (int i = 0; i < kLogicalCount; ++i)
                inUse = inUse || (outMap_.slot[i] == s && outMap_.offset[i] == first);
            if (!inUse && idleCount_ < kLogicalCount) idle_[idleCount_++] = {s, first};
        }
    }
}

void VTRealTimeEngine::MapDevices() {
    ResetMeters();
    inNeeded_ = NeededInputs();
    outNeeded_ = NeededOutputs();
    MapSide(Side::Input, inDevice_, inNeeded_, inMap_);
    MapSide(Side::Output, outDevice_, outNeeded_, outMap_);
    BuildOutputOrder();
    FindIdlePairs();
}

bool VTRealTimeEngine::StartAudio() {
    MapDevices();
    if (stream_.OutputDeviceMask() != 0) stream_.StartStream();
    // With no output the audio is on but silent; UpdateDeviceUse opens the devices once an
    // output contraption appears.
    running_ = true;
    return true;
}

void VTRealTimeEngine::StopAudio() {
    running_ = false;
    if (stream_.Running()) stream_.StopStream();
}

void VTRealTimeEngine::UpdateDeviceUse() {
    if (!running_) return;
    if (NeededInputs() == inNeeded_ && NeededOutputs() == outNeeded_) return;
    StopAudio();
    StartAudio();
}

// --- the buffer cycle

void VTRealTimeEngine::OnProcess(KDWaveStream& stream, const std::int16_t* const* inputs,
                                std::uint32_t playTime, int frames, std::int16_t* const* outputs) {
    RunBuffer(stream, inputs, playTime, frames, outputs);
}

void VTRealTimeEngine::OnProcessFloat(KDWaveStream& stream, const float* const* inputs,
                                     std::uint32_t playTime, int frames, float* const* outputs) {
    RunBuffer(stream, inputs, playTime, frames, outputs);
}

template <typename Sample>
void VTRealTimeEngine::RunBuffer(KDWaveStream& stream, const Sample* const* inputs,
                                std::uint32_t playTime, int frames, Sample* const* outputs) {
    // Whatever the graph would have to wait for (a sound file to read) is left to the loader.
    SGLiveThread::Scope live;
    if (!overload_) overload_ = stream.TakeOverloadFlag();
    double t = playTime;
    if (!context_) {
        // No document: every open output plays silence.
        for (int s = 0; s < kSlots; ++s)
            if (outputs[s]) std::fill_n(outputs[s], frames * outMap_.channels[s], Sample{0});
        return;
    }
    {
        std::lock_guard<SGMutex> hold(context_->mutex());
        // The external clock is followed as late as a message may need to be answered at all,
        // and a little more: a beat due exactly at the first frame that can still carry it
        // must not be lost to rounding.
        midi_.chase().setSyncDelay(stream.ReactionMs() + kSyncMarginMs);
        midi_.RunChaseStep(*context_, frames, t);
        // Notes from MIDI devices wait as long as the clock's messages do, so that each one
        // keeps its place within the block.
        VTNoteInputs& notes = VTNoteInputs::instance();
        double noteTime = notes.steadyBufferTime(t, frames) - stream.ReactionMs() - kSyncMarginMs;
        // On JACK, the notes its MIDI sources sent in this period are already read, each with
        // its frame: a block takes those sent `reach` frames before its own frames, the most
        // any block reaches past the period it is made in, so every note is there in time and
        // all wait the same.
        const KDBlockFrame& at = stream.BlockFrame();
        for (int block = 0; block < frames / kBlock; ++block) {
            const int o = block * kBlock;
            notes.setBlockEnd(noteTime);
            notes.setBlockFrames(at.known, at.first - at.reach + static_cast<std::uint32_t>(o));
            noteTime += kBlockMs;
            ReadInputs(inputs, o);
            if (midi_.chase().syncLocked()) midi_.chase().applyBlockTempo(*context_, block);
            context_->processBlock();
            WriteOutputs(outputs, o);
            TakeSnapshot(t);
            t += kBlockMs;
        }
    }
    SilenceIdlePairs(outputs, frames);
}

template <typename Sample>
void VTRealTimeEngine::ReadInputs(const Sample* const* inputs, int o) {
    using Format = DeviceSamples<Sample>;
    if (VTSoundIn* in = pool_.soundIn()) {
        const int s = inMap_.slot[0];
        const Sample* data = nullptr;
        int stride = 2;
        if (s >= 0 && inputs[s]) {
            stride = inMap_.channels[s];
            data = inputs[s] + o * stride;
        }
        float pl = 0.0f, pr = 0.0f;
        if constexpr (std::is_same_v<Sample, float>) {
            in->blockInputStepFloat(data, inMap_.offset[0], stride, pl, pr);
        } else {
            in->blockInputStep(data, inMap_.offset[0], stride, pl, pr);
        }
        inMeters_[0] = Decayed(inMeters_[0], pl);
        inMeters_[1] = Decayed(inMeters_[1], pr);
    }
    for (int k = 1; k < kLogicalCount; ++k) {
        VTIOContraptionPool::InputSignals sig = pool_.inputSignals(k);
        if (!sig) continue;
        const int s = inMap_.slot[k];
        float& ml = inMeters_[2 * k];
        float& mr = inMeters_[2 * k + 1];
        if (s < 0 || !inputs[s]) {
            sig.left->fill(0.0f);
            sig.right->fill(0.0f);
            ml *= kMeterDecay;
            mr *= kMeterDecay;
            continue;
        }
        const int stride = inMap_.channels[s];
        const Sample* p = inputs[s] + o * stride + inMap_.offset[k];
        float peakL = 0.0f, peakR = 0.0f;
        for (int i = 0; i < kBlock; ++i) {
            const Sample l = p[i * stride], r = p[i * stride + 1];
            (*sig.left)[i] = Format::In(l);
            (*sig.right)[i] = Format::In(r);
            peakL = std::max(peakL, Format::InPeak(l));
            peakR = std::max(peakR, Format::InPeak(r));
        }
        ml = Decayed(ml, peakL);
        mr = Decayed(mr, peakR);
    }
}

template <typename Sample>
void VTRealTimeEngine::WriteOutputs(Sample* const* outputs, int o) {
    int n = 0;
    while (n < kLogicalCount && outMap_.slot[outOrder_[n]] >= 0) {
        const int first = outOrder_[n];
        const int s = outMap_.slot[first];
        int end = n + 1;
        while (end < kLogicalCount && outMap_.slot[outOrder_[end]] == s &&
               outMap_.offset[outOrder_[end]] == outMap_.offset[first])
            ++end;
        // The group's signals: one output's own, or the sum of all that still exist.
        const SGSignal* left = nullptr;
        const SGSignal* right = nullptr;
        int present = 0;
        for (int g = n; g < end; ++g) {
            VTIOContraptionPool::OutputSignals sig = pool_.outputSignals(outOrder_[g]);
            if (!sig) continue;
            if (present == 0) {
                left = sig.left;
                right = sig.right;
            } else {
                if (present == 1) {
                    mixLeft_.assign(*left);
                    mixRight_.assign(*right);
                    left = &mixLeft_;
                    right = &mixRight_;
                }
                mixLeft_.add(*sig.left);
                mixRight_.add(*sig.right);
            }
            ++present;
        }
        if (present == 0) {
            mixLeft_.fill(0.0f);
            mixRight_.fill(0.0f);
            left = &mixLeft_;
            right = &mixRight_;
        }
        float pl = 0.0f, pr = 0.0f;
        if (outputs[s]) {
            const int stride = outMap_.channels[s];
            WriteGroup(outputs[s] + o * stride + outMap_.offset[first], stride, *left, *right, pl,
                       pr);
        }
        for (int g = n; g < end; ++g) {
            const int k = outOrder_[g];
            outMeters_[2 * k] = Decayed(outMeters_[2 * k], pl);
            outMeters_[2 * k + 1] = Decayed(outMeters_[2 * k + 1], pr);
        }
        n = end;
    }
}

template <typename Sample>
void VTRealTimeEngine::WriteGroup(Sample* out, int stride, const SGSignal& left,
                                 const SGSignal& right, float& peakLeft, float& peakRight) {
    using Format = DeviceSamples<Sample>;
    float maxL = 0.0f, maxR = 0.0f;
    for (int i = 0; i < kBlock; ++i) {
        const Sample l = Format::Out(left[i]);
        const Sample r = Format::Out(right[i]);
        out[i * stride] = l;
        out[i * stride + 1] = r;
        maxL = std::max(maxL, Format::OutPeak(l));
        maxR = std::max(maxR, Format::OutPeak(r));
    }
    peakLeft = maxL;
    peakRight = maxR;
}

void VTRealTimeEngine::TakeSnapshot(double t) {
    if (countdown_ == 0) {
        const int index = (writeIndex_.load(std::memory_order_relaxed) + 1) % kRingSize;
        MeterSnapshot& r = ring_[index];
        r.inputMeters = inMeters_;
        r.outputMeters = outMeters_;
        r.clockTicks = static_cast<std::int32_t>(context_->clockPosition());
        r.playTime = static_cast<std::uint32_t>(t);
        writeIndex_.store(index, std::memory_order_release);
        countdown_ = kSnapshotBlocks;
    }
    --countdown_;
}

template <typename Sample>
void VTRealTimeEngine::SilenceIdlePairs(Sample* const* outputs, int frames) {
    for (int k = 0; k < idleCount_; ++k) {
        const IdlePair& p = idle_[k];
        Sample* out = outputs[p.slot];
        if (!out) continue;
        const int stride = outMap_.channels[p.slot];
        for (int i = 0; i < frames; ++i) {
            out[i * stride + p.firstChannel] = 0;
            out[i * stride + p.firstChannel + 1] = 0;
        }
    }
}

VTRealTimeEngine::MeterSnapshot VTRealTimeEngine::CurrentMeterSnapshot() {
    // No processing lock: a record is complete before its index is published, and the audio
    // thread writes the record after the newest one. A reader that fell far behind (a window
    // that was busy for seconds) starts again half a ring back, where no record is being
    // rewritten while it is copied.
    const std::uint32_t now = stream_.Clock().TimeMs();
    const int written = writeIndex_.load(std::memory_order_acquire);
    if ((written - readIndex_ + kRingSize) % kRingSize > kRingSize / 2)
        readIndex_ = (written - kRingSize / 2 + kRingSize) % kRingSize;
    while (readIndex_ != written) {
        const int next = (readIndex_ + 1) % kRingSize;
        if (kdTimeDifference(now, ring_[next].playTime) < 0) break;
        readIndex_ = next;
    }
    return ring_[readIndex_];
}

bool VTRealTimeEngine::TakeOverloadIndicator() { return overload_.exchange(false); }

std::string VTRealTimeEngine::DeviceStatusText() const {
    if (!stream_.Running()) return {};
    const int slot = outMap_.slot[outOrder_[0]];
    const auto& names = stream_.OutputDeviceNames();
    const int device = slot >= 0 ? stream_.OutputDevices(slot) : 0;
    const std::string name = device > 0 && device < static_cast<int>(names.size()) ? names[device] : "";
    const int xruns = stream_.Xruns();
    char text[320];
    std::snprintf(text, sizeof text, "%s at %d Hz: latency %.1f ms, %d xrun%s", name.c_str(),
                  stream_.DeviceRate(), stream_.OutputLatencyMs(), xruns, xruns == 1 ? "" : "s");
    return text;
}

std::string VTRealTimeEngine::CpuLoadText() const {
    char text[48];
    std::snprintf(text, sizeof text, "CPU Load: %3.2f", stream_.CpuLoad() * 100.0);
    return text;
}
