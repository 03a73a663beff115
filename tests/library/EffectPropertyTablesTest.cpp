// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/effects/VTCmixReverb.h"
#include "library/effects/VTFlanger.h"
#include "library/effects/VTPhaser.h"
#include "library/effects/VTSDelay.h"
#include "library/filters/VT5Combs.h"
#include "library/filters/VTMonoParametric.h"
#include "library/filters/VTStereoParametric.h"
#include "params/SGPropertyUnits.h"

namespace {

// One expected property. The name is null for the numbered five-comb rows, whose names come from
// combName. Units are singletons compared by pointer, and the minimum and maximum are compared
// exactly.
struct Row {
    const char* name;
    const SGPropertyUnits* units;
    double minimum, maximum;
};

// One processor kind: how to build it, its expected inlet and outlet counts, its property rows in
// table order, and the exact text a new instance writes.
struct Kind {
    const char* label;
    std::function<std::unique_ptr<SGSignalProcessor>()> make;
    int inlets, outlets;
    std::vector<Row> rows;
    const char* defaults;  // the property text of a new processor
};

std::vector<Kind> kinds() {
    // Each unit is fetched through instance(), so Row can hold the same pointer that the property
    // table reports.
    const auto* s = SGTimeSecondsUnits::instance();
    const auto* f = SGFractionUnits::instance();
    const auto* hz = SGFrequencyUnits::instance();
    const auto* db = SGDecibelUnits::instance();
    const auto* g = SGGainUnits::instance();
    const auto* ms = SGTimeMillisecondsUnits::instance();
    const auto* none = SGAbstractUnits::instance();
    std::vector<Row> eq = {{"HSCutoffFrequency", hz, 3000, 18000},
                           {"HSGain", db, -30, 30},
                           {"BP1CenterFrequency", hz, 50, 15000},
                           {"BP1Bandwidth", hz, 85, 2000},
                           {"BP1Gain", db, -30, 30},
                           {"BP2CenterFrequency", hz, 50, 15000},
                           {"BP2Bandwidth", hz, 85, 2000},
                           {"BP2Gain", db, -30, 30},
                           {"LSCutoffFrequency", hz, 20, 3000},
                           {"LSGain", db, -30, 30}};
    // The mono and stereo equalisers share this string, with ten values in the same order as the
    // eq rows.
    const char* eqDefaults = "{ 10000, 0, 1000, 20, 0, 500, 20, 0, 100, 0 }";
    // The five-comb table has 16 rows: InputGain, then five frequencies (16 to 2000 Hz), five
    // reverb times (0.02 to 10 s) and five gains (0 to 1.5). Its defaults string also holds 16
    // values.
    std::vector<Row> combs = {{"InputGain", g, 0, 1}};
    for (int n = 0; n < 5; ++n) combs.push_back({nullptr, hz, 16, 2000});
    for (int n = 0; n < 5; ++n) combs.push_back({nullptr, s, 0.02, 10});
    for (int n = 0; n < 5; ++n) combs.push_back({nullptr, g, 0, 1.5});
    // As the flanger and phaser strings show, a range property writes both ends separated by a
    // space ("440 1600"), while commas separate properties.
    return {
        {"reverb",
         [] { return std::make_unique<VTCmixReverb>(); },
         1,
         2,
         {{"ReverbTime", s, 0.1, 10}, {"WetDryMix", f, 0, 1}},
         "{ 1, 0.5 }"},
        {"flanger",
         [] { return std::make_unique<VTFlanger>(); },
         1,
         1,
         {{"FrequencyRange", hz, 20, 4000},
          {"Rate", hz, 0.001, 100},
          {"Feedback", f, 0, 0.95},
          {"WetDryMix", f, 0, 1}},
         "{ 440 1600, 1, 0.9, 0.7 }"},
        {"phaser",
         [] { return std::make_unique<VTPhaser>(); },
         1,
         1,
         {{"FrequencyRange", hz, 20, 4000},
          {"Rate", hz, 0.001, 100},
          {"Feedback", f, 0, 0.95},
          {"Depth", f, 0, 1}},
         "{ 440 1600, 0.55, 0.7, 1 }"},
        {"mono equaliser", [] { return std::make_unique<VTMonoParametric>(); }, 1, 1, eq,
         eqDefaults},
        {"stereo equaliser", [] { return std::make_unique<VTStereoParametric>(); }, 2, 2, eq,
         eqDefaults},
        {"five combs", [] { return std::make_unique<VT5Combs>(); }, 1, 1, combs,
         "{ 0, 110, 220, 440, 880, 1760, 1, 2, 3, 4, 5, 1, 0.5, 0.25, 0.125, 0.0625 }"},
        {"stereo delay",
         [] { return std::make_unique<VTSDelay>(); },
         2,
         2,
         {{"DelayUnits", none, 0, 0},
          {"LeftDelay", ms, 1, 2000},
          {"RightDelay", ms, 1, 2000},
          {"Feedback", f, 0, 1},
          {"WetDryMix", f, 0, 1}},
         "{ 0, 200, 200, 0.3, 1 }"},
    };
}

// The five combs' numbered names, in table order.
std::string combName(int index) {
    // Used only for the null-named rows 1 to 15. (index - 1) / 5 picks the stem and (index - 1) %
    // 5 the number. For example, index 7 gives stem 1 and number 1, so "ReverbTime_1".
    static const char* stems[] = {"Frequency_", "ReverbTime_", "Gain_"};
    return stems[(index - 1) / 5] + std::to_string((index - 1) % 5);
}

TEST(EffectPropertyTables, NamesUnitsRangesAndDefaultsInTableOrder) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.label);
        auto p = kind.make();
        EXPECT_EQ(p->inletCount(), kind.inlets);
        EXPECT_EQ(p->outletCount(), kind.outlets);
        SGPropertyTable& table = p->propertyTable();
        // This is an ASSERT so that kind.rows[i] below is never indexed past its end.
        ASSERT_EQ(table.count(), static_cast<int>(kind.rows.size()));
        for (int i = 0; i < table.count(); ++i) {
            const Row& row = kind.rows[static_cast<std::size_t>(i)];
            const std::string name = row.name ? row.name : combName(i);
            EXPECT_EQ(table.info(i).name, name);
            EXPECT_EQ(table.info(i).units, row.units) << name;
            EXPECT_EQ(table.info(i).minimum, row.minimum) << name;
            EXPECT_EQ(table.info(i).maximum, row.maximum) << name;
            // indexOf must map each name back to the same position that info() reported.
            EXPECT_EQ(table.indexOf(name), i);
        }
        std::ostringstream text;
        p->writeProperties(text);
        // The text written by a new processor must match the defaults exactly, down to spaces and
        // commas.
        EXPECT_EQ(text.str(), kind.defaults);
    }
}

TEST(EffectPropertyTables, StoredValuesReadBackIntoTheRightProperties) {
    VTSDelay delay;
    // The values are read in table order: DelayUnits 1, LeftDelay 3, RightDelay 5, Feedback 0.5,
    // WetDryMix 0.25.
    std::istringstream in("{ 1, 3, 5, 0.5, 0.25 }");
    delay.readProperties(in);
    EXPECT_EQ(delay.delayUnits.value(), 1);
    EXPECT_EQ(delay.leftDelay.value(), 3);
    EXPECT_EQ(delay.rightDelay.value(), 5);
    EXPECT_EQ(delay.feedback.value(), 0.5);
    EXPECT_EQ(delay.wetDryMix.value(), 0.25);

    VTStereoParametric eq;  // shares its description with the mono equaliser
    VTMonoParametric mono;
    std::istringstream eqIn("{ 12000, 3, 900, 100, -6, 400, 200, 6, 80, -3 }");
    eq.readProperties(eqIn);
    // The tenth value, -3, lands in lsGain at index 9, and the fourth, 100, lands in bp1Bandwidth.
    EXPECT_EQ(eq.lsGain.value(), -3.0);
    EXPECT_EQ(eq.bp1Bandwidth.value(), 100.0);
    // Each table's property(9) must be that object's own lsGain, so a shared description still
    // binds to each instance's fields.
    EXPECT_EQ(&mono.propertyTable().property(9), &mono.lsGain);
    EXPECT_EQ(&eq.propertyTable().property(9), &eq.lsGain);

    VT5Combs combs;
    // The suffix counts from 0, so ReverbTime_3 is reverbTime[3], the fourth reverb time.
    EXPECT_EQ(&combs.propertyTable().findProperty("ReverbTime_3"), &combs.reverbTime[3]);
    EXPECT_EQ(&combs.propertyTable().findProperty("Gain_4"), &combs.gain[4]);
}

}  // namespace
