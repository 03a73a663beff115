// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "library/effects/VTCmixReverb.h"
#include "library/effects/VTFlanger.h"
#include "library/effects/VTPhaser.h"
#include "library/effects/VTSDelay.h"
#include "library/filters/VT5Combs.h"
#include "library/filters/VTMonoParametric.h"
#include "library/filters/VTStereoParametric.h"
#include "makers/VTMakerTable.h"

namespace {

// True only when the contraption's processor is a Processor or derives from one. The pointer form
// of dynamic_cast gives null on a mismatch instead of throwing, so a wrong kind fails the
// expectation rather than aborting the test.
template <class Processor>
bool builds(VTContraption& c) {
    return dynamic_cast<Processor*>(&c.processor()) != nullptr;
}

TEST(EffectKinds, EachMakerBuildsItsProcessorWithItsInletsAndOutlets) {
    // The makers are registered before the factory is asked for any of the names in the rows
    // below.
    registerAllMakers();
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    struct Row {
        const char* maker;
        // Holds one builds<> instantiation, so a single table can check a different processor type
        // for each maker.
        bool (*isRight)(VTContraption&);
        int inlets, outlets;
    } rows[] = {
        {"NastyReverb", builds<VTCmixReverb>, 1, 2},
        {"Flanger", builds<VTFlanger>, 1, 1},
        {"Phaser", builds<VTPhaser>, 1, 1},
        {"MParaEQ", builds<VTMonoParametric>, 1, 1},
        {"SParaEQ", builds<VTStereoParametric>, 2, 2},
        {"5Combs", builds<VT5Combs>, 1, 1},
        {"SDelay", builds<VTSDelay>, 2, 2},
    };
    for (const Row& row : rows) {
        auto c = factory.createContraption(row.maker, {});
        // A null contraption stops this test here, so the lines below never dereference it.
        ASSERT_NE(c, nullptr) << row.maker;
        EXPECT_TRUE(row.isRight(*c)) << row.maker;
        // The test expects the maker name followed by "_1", for example "5Combs_1".
        EXPECT_EQ(c->name(), std::string(row.maker) + "_1");
        EXPECT_EQ(c->inletCount(), row.inlets) << row.maker;
        EXPECT_EQ(c->outletCount(), row.outlets) << row.maker;
    }
}

}  // namespace
