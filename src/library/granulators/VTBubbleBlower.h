// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "contraptions/VTContraptionMakerTemplate.h"
#include "dsp/SGVoiceAllocator.h"
#include "library/granulators/VTBubbleGrain.h"
#include "library/granulators/VTGranularProcessor.h"
#include "library/samples/VTSample16.h"
#include "params/SGSoundFileProperty.h"
#include "signal/SGNoise.h"
#include "wave/VTSoundLoadSlot.h"

// A granular sound source over a sound file held in memory: up to 20 grains at a time, started
// by a random stream of a given density (optionally pulled towards the beat grid), each with
// its own start point in the file, transposition, length, envelope shape, pan and amplitude
// drawn within the property ranges. No inlet; outlets 0 left and 1 right.
//
// A new file takes effect at the next block; while playing live the loader thread reads it and
// the grains go on reading the old sound until the new one is swapped in at a later block start.
class VTBubbleBlower : public VTGranularProcessor {
public:
    // The sound as a load makes it.
    struct GrainSound {
        VTSample16 sample;
        std::int32_t playable = 0;
    };

    VTBubbleBlower();
    ~VTBubbleBlower() override;

    SGPropertyTable& propertyTable() override;
    void process() override;

    SGSoundFileProperty file;
    SGRangeProperty inskip{0.0f, 0.0f};
    SGDoubleProperty density{10.0};

    struct Generators {
        SGNoise amplitude, pan, pitch, inskip, onset, duration, attDec, skew;
    };
    Generators& generators() { return gen_; }

    // Running state, visible to tests.
    std::uint32_t nextOnset() const { return nextOnset_; }
    std::int32_t soundingGrains() const { return voices_.activeCount(); }
    const SGVoiceAllocator<VTBubbleGrain>& voices() const { return voices_; }
    const VTSample16& sample() const { return sample_; }
    // Frames grains may read (the loaded count minus the two the interpolation needs); 0 when
    // there is no sound.
    std::int32_t playableFrames() const { return playable_; }
    float normalisation() const;

private:
    void loadFile();
    // Loader thread: the sound and its playable frames, none when the file cannot be read.
    static void loadGrainSound(GrainSound& sound, const char* stored);
    static std::int32_t playableOf(const VTSample16& sample);
    void installSound(GrainSound& sound);
    void takeRangeChanges();
    bool renderGrain(VTBubbleGrain& g);
    void startGrain(std::uint32_t w, float norm);
    void scheduleGrains();

    VTSample16 sample_;
    std::int32_t playable_ = 0;
    std::array<VTBubbleGrain, kGrainCount> grains_;
    SGVoiceAllocator<VTBubbleGrain> voices_{grains_.data(), kGrainCount};
    Generators gen_;
    std::uint32_t nextOnset_ = 0;
    SGSignal scratchL_{0.0f};
    SGSignal scratchR_{0.0f};
    // Declared after the file property, which its loads read.
    VTSoundLoadSlot<GrainSound> load_{file, &loadGrainSound};
};

// "BubbleBlower" in "Signal Generators", help topic 1021, numbered instances.
class VTBubbleBlowerMaker : public VTContraptionMakerTemplate<VTBubbleBlower> {
public:
    VTBubbleBlowerMaker()
        : VTContraptionMakerTemplate("BubbleBlower", "Signal Generators", 1021, Naming::Numbered,
                                     Editor::Present) {
        describe("Granular sound source playing grains of a sound file", {},
                 VTPortNames::leftRight("Out"));
    }
};
