// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LV2TestPlugins.h"
#include "library/plugins/PluginContraptionMaker.h"
#include "library/plugins/VSTContraptionMaker.h"
#include "params/SGSignalProcessor.h"
#include "support/InstrumentRig.h"
#include "support/RecordingMessageBox.h"

// The same checks through the format-independent interface (PluginContraptionMaker over a
// PluginType, the block of PluginSignalProcessor) for both formats, on the one plug-in Debian
// ships in both: Nekobi, a monophonic synthesiser (dpf-plugins-vst, dpf-plugins-lv2).

using namespace vantrel::test;
using namespace vantrel::test::lv2;

namespace {

const char* kNekobiVst = "/usr/lib/vst/Nekobi-vst.so";

struct Format {
    const char* label;
    const char* installedFile;
    std::function<std::unique_ptr<PluginContraptionMaker>()> makeMaker;
    // VST 2 tells its ports, parameters and vendor only once an instance runs.
    bool describedBeforeRunning;
    std::string id, name, vendor, className, instanceBase;
};

std::vector<Format> formats() {
    return {
        {"VST 2", kNekobiVst,
         [] { return std::make_unique<VSTContraptionMaker>("Nekobi-vst", kNekobiVst); }, false,
         "Nekobi-vst", "Nekobi-vst", "Sean Bolton, falkTX", "", "Nekobi-vst"},
        {"LV2", "/usr/lib/lv2/Nekobi.lv2/manifest.ttl",
         [] {
             // A maker of its own beside the registered one, as the registry makes it.
             return std::make_unique<LV2ContraptionMaker>(maker(kNekobi)->info());
         },
         true, kNekobi, "Nekobi", "Sean Bolton, falkTX", "Instrument", "Nekobi"},
    };
}

}  // namespace

TEST(PluginType, DescribesAndInstantiatesTheSameSynthesiserInBothFormats) {
    std::vector<std::size_t> onsets;
    for (const Format& f : formats()) {
        SCOPED_TRACE(f.label);
        if (!std::filesystem::exists(f.installedFile)) {
            ADD_FAILURE() << f.installedFile
                          << " is missing: scripts/install-deps.sh installs dpf-plugins-vst and "
                             "dpf-plugins-lv2";
            continue;
        }
        RecordingMessageBox box;
        std::unique_ptr<PluginContraptionMaker> m = f.makeMaker();
        const PluginDescription& d = m->plugin();
        EXPECT_EQ(d.id, f.id);
        EXPECT_EQ(m->name(), f.id);
        EXPECT_EQ(d.name, f.name);
        EXPECT_EQ(m->displayName(), f.name);
        EXPECT_EQ(d.className, f.className);
        EXPECT_EQ(m->instanceBaseName(), f.instanceBase);
        EXPECT_EQ(m->helpContext(), PluginContraptionMaker::kHelpTopic);
        EXPECT_TRUE(m->isAvailable());
        EXPECT_EQ(d.complete, f.describedBeforeRunning);
        EXPECT_EQ(m->classInfo().built, f.describedBeforeRunning);

        std::unique_ptr<VTContraption> c = m->create({});
        ASSERT_TRUE(c);
        EXPECT_TRUE(box.messages.empty());
        // After one instance, both formats describe what the processor has.
        ASSERT_TRUE(d.complete);
        EXPECT_EQ(d.vendor, f.vendor);
        SGSignalProcessor& p = c->processor();
        EXPECT_EQ(d.audioInputs.size(), 0u);
        EXPECT_EQ(d.audioOutputs.size(), 1u);
        EXPECT_EQ(p.inletCount(), 0);
        EXPECT_EQ(p.outletCount(), 1);
        EXPECT_EQ(d.noteInputs, 1);
        EXPECT_EQ(p.noteInletCount(), 1);
        EXPECT_EQ(d.noteOutputs, p.noteOutletCount());
        // Nekobi's eight parameters, each a property with the described name and range.
        ASSERT_EQ(d.parameters.size(), 8u);
        ASSERT_EQ(p.propertyTable().count(), 8);
        for (int i = 0; i < 8; ++i) {
            const PluginParameter& parameter = d.parameters[std::size_t(i)];
            const SGPropertyInfo& info = p.propertyTable().info(i);
            EXPECT_EQ(info.name, parameter.name) << i;
            EXPECT_EQ(info.minimum, parameter.minimum) << i;
            EXPECT_EQ(info.maximum, parameter.maximum) << i;
            EXPECT_LT(parameter.minimum, parameter.maximum) << i;
        }
        EXPECT_EQ(d.parameters[0].name, "Waveform");

        // The block both formats share: a note at frame 100 of block 2 sounds from there on
        // (after the synthesiser's own few silent samples, the same in both formats), and
        // nothing sounds before it.
        InstrumentRig rig(c->processor());
        rig.score.add(2, 100, 0x90, 57, 100);
        rig.run(20);
        const std::size_t start = 2 * SGBlockSize + 100;
        const std::size_t onset = firstSound(rig.out(), 0);
        EXPECT_GE(onset, start);
        EXPECT_LT(onset, start + 16);
        EXPECT_GT(rmsOf(rig.out(), start, rig.out().size()), 0.01);
        onsets.push_back(onset);
    }
    if (onsets.size() == 2) {
        EXPECT_EQ(onsets[0], onsets[1]);
    }
}

TEST(PluginType, APluginThatCannotBeMadeSaysWhyAndGivesNothing) {
    struct Case {
        const char* label;
        std::function<std::unique_ptr<PluginContraptionMaker>()> makeMaker;
        bool available;
        const char* caption;
    };
    const Case cases[] = {
        {"VST 2, no library",
         [] { return std::make_unique<VSTContraptionMaker>("Missing", "/nonexistent/Missing.so"); },
         true, "Unsupported VST Plugin"},
        {"LV2, a feature nobody offers",
         [] { return std::make_unique<LV2ContraptionMaker>(maker(kNeedsFeature)->info()); }, false,
         "Unsupported LV2 Plugin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingMessageBox box;
        std::unique_ptr<PluginContraptionMaker> m = c.makeMaker();
        EXPECT_EQ(m->isAvailable(), c.available);
        EXPECT_EQ(m->plugin().available(), c.available);
        EXPECT_EQ(m->create({}), nullptr);
        ASSERT_FALSE(box.messages.empty());
        EXPECT_EQ(box.messages.back().caption, c.caption);
    }
}
