// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "contraptions/VTContraptionMakerTemplate.h"
#include "dsp/SGFunctionTable.h"
#include "params/SGBoolProperty.h"
#include "params/SGDoubleProperty.h"
#include "params/SGIntProperty.h"
#include "params/SGSignalProcessor.h"
#include "params/SGSoundFileProperty.h"
#include "params/SGStaticPropertyTable.h"
#include "signal/SGConstants.h"
#include "wave/VTSoundLoadSlot.h"

// A five-row drum machine: each row plays one sample of up to a second from a 32-step pattern
// (two bars of sixteenths) that follows the transport clock. No inlets, one outlet.
//
// Samples load when a row's file name changes, at the start of the next block; while playing
// live the loader thread reads the file and the row keeps its old sample until the new one is
// swapped in at a later block start. Triggers,
// volumes and patterns take effect at the ticks; the mutes wait for the next bar start so a
// muted row drops out in time with the music. Stopping the clock freezes every voice where it
// stands; reset silences them.
class VTDrums : public SGSignalProcessor {
public:
    static constexpr int kRows = 5;
    static constexpr auto kTableSize = static_cast<std::uint32_t>(SGSampleRate);  // one second
    static constexpr int kPatternTicks = 192;                                     // two bars of 4/4
    static constexpr int kStepTicks = 6;  // a sixteenth note
    static constexpr int kSteps = kPatternTicks / kStepTicks;
    // Headroom so that five full-volume rows rarely clip.
    static constexpr double kTriggerGain = 0.75;

    // One row's sample player. Silent while position >= end. Its table is made full size by
    // the first load of a file (a row without one never reads it).
    struct Voice {
        SGFunctionTable table{0};
        double position = 0.0;
        double rate = 1.0;  // the loader has already brought the sample to the system rate
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        float amplitude = 0.0f;
        float fade = 0.0f;  // subtracted from the amplitude each sample, to declick a retrigger

        bool sounding() const { return position < end; }
        void silence() { position = end; }
        void render(float* out, std::uint32_t from, std::uint32_t to);
    };

    // A row's sample as a load makes it: the table and the entries it fills.
    struct RowSound {
        SGFunctionTable table{0};
        std::uint32_t length = 0;
    };

    VTDrums();
    ~VTDrums() override;

    SGPropertyTable& propertyTable() override;
    void process() override;
    bool isSelfContained() const override { return true; }
    void reset() override;

    SGDoubleProperty volume{0.0};
    SGBoolProperty mute{false};
    SGBoolProperty gate0And1{false};
    std::array<SGSoundFileProperty, kRows> files;
    std::array<SGDoubleProperty, kRows> volumes;
    std::array<SGIntProperty, kRows> gates;
    std::array<SGBoolProperty, kRows> mutes;

    // Running state, visible to tests.
    const Voice& voice(int row) const { return voices_[row]; }
    bool muteLatch() const { return muteLatch_; }
    bool rowMuteLatch(int row) const { return rowMuteLatches_[row]; }

    // The number of table entries a loaded file fills, at the system rate, within `size`.
    static std::uint32_t playableLength(double fileRate, std::uint32_t fileFrames,
                                        std::uint32_t size);

private:
    void loadChangedSamples();
    // Loader thread, or the processing thread when not playing live: reads the stored file
    // into `table`, which it first makes full size; the entries filled, 0 when the file cannot
    // be read (the table then keeps what it held).
    static std::uint32_t loadTable(SGFunctionTable& table, const char* stored);
    static void loadRowSound(RowSound& sound, const char* stored);
    void installRowSound(int row, RowSound& sound);
    void renderVoices(float* out, std::uint32_t from, std::uint32_t to);
    void handleTick(std::int64_t tick, double samplesPerTick);
    void trigger(int row);
    void prepareDeclick(int step, double samplesPerTick);
    bool gateSet(int row, int step) const {
        return ((static_cast<std::uint32_t>(gates[row].value()) >> step) & 1u) != 0;
    }
    // The other row of the choking pair, or -1 when the row has none now.
    int chokePartner(int row) const { return row < 2 && gate0And1.value() ? 1 - row : -1; }

    SGStaticPropertyTable table_;
    std::array<Voice, kRows> voices_;
    bool muteLatch_ = false;
    std::array<bool, kRows> rowMuteLatches_{};
    // Declared after the file properties, which their loads read.
    std::array<std::unique_ptr<VTSoundLoadSlot<RowSound>>, kRows> loads_;
};

// "Drums" in "Signal Generators", help topic 1004, numbered instances.
class VTDrumsMaker : public VTContraptionMakerTemplate<VTDrums> {
public:
    VTDrumsMaker()
        : VTContraptionMakerTemplate("Drums", "Signal Generators", 1004, Naming::Numbered,
                                     Editor::Present) {
        describe("Drum machine: a 32-step pattern of five sampled voices on the transport", {},
                 VTPortNames::list({"Out"}));
    }
};
