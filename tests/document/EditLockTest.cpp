// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "contraptions/VTContraptionMakerTemplate.h"
#include "params/SGIntProperty.h"
#include "params/SGPropertyUnits.h"
#include "params/SGStaticPropertyTable.h"
#include "support/LockProbe.h"

namespace vantrel::test {
namespace {

// Where each step of a contraption's life found the document's context lock.
struct LockLog {
    SGMutex* mutex = nullptr;
    std::vector<std::string> heldDuring;
    std::vector<std::string> freeDuring;
    void note(const char* step) {
        if (!mutex) return;
        (heldByAnyone(*mutex) ? heldDuring : freeDuring).push_back(step);
    }
};

LockLog& lockLog() {
    static LockLog log;
    return log;
}

// A processor that notes the lock as it is built, reads its properties and goes.
class LockNotingProcessor : public SGSignalProcessor {
public:
    LockNotingProcessor() : SGSignalProcessor(1, 1) { lockLog().note("build"); }
    ~LockNotingProcessor() override { lockLog().note("destroy"); }
    SGPropertyTable& propertyTable() override {
        static SGStaticPropertyTable::ClassInfo info;
        info.buildOnce([this](auto& add) {
            add(table_, value, "Value", SGAbstractUnits::instance(), 0.0, 0.0);
        });
        return table_.bind(info);
    }
    void readProperties(std::istream& in) override {
        lockLog().note("read");
        SGSignalProcessor::readProperties(in);
    }
    void process() override { outletSignal(0).assign(inletSignal(0)); }
    SGIntProperty value{0};

private:
    SGStaticPropertyTable table_;
};

class LockNotingMaker : public VTContraptionMakerTemplate<LockNotingProcessor> {
public:
    LockNotingMaker()
        : VTContraptionMakerTemplate("LockNoting", "", 0, Naming::Numbered, Editor::None) {}
    std::unique_ptr<VTContraption> create(std::string_view requestedName) override {
        lockLog().note("maker");
        return VTContraptionMakerTemplate::create(requestedName);
    }
};

class EditLock : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // Makers live as long as the factory lists them.
        static LockNotingMaker maker;
        static const int index = VTContraptionFactory::instance().registerMaker(maker);
        makerIndex = index;
        lockLog() = LockLog{};
        lockLog().mutex = &doc->Context().mutex();
    }
    void TearDown() override {
        lockLog().mutex = nullptr;
        DocumentTest::TearDown();
    }
    int makerIndex = -1;
};

// Building or destroying a contraption may take long (a plug-in loads, a file is written, a
// message waits for the user): the audio thread must not wait for it.
TEST_F(EditLock, ContraptionsAreBuiltAndDestroyedWithoutTheContextLock) {
    VTContraption* gen = add("TestGen");
    VTContraption* made = doc->AddContraption(makerIndex);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->processor().context(), &doc->Context());
    ASSERT_TRUE(doc->Connect(gen, 0, made, 0));
    doc->DeleteContraption(made);
    EXPECT_EQ(gen->processor().outlet(0).refs.size(), 0u) << "the connection went with it";

    std::istringstream entry("{ 7 }\t{ }{ }{ 1 2 F Z Z 0 0 Z Z Z Z  }");
    VTContraption* read = doc->CreateFromEntry("LockNoting", "LockNoting_4", entry);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<LockNotingProcessor&>(read->processor()).value.value(), 7);
    EXPECT_EQ(read->processor().context(), &doc->Context());
    doc->Reset();

    EXPECT_TRUE(lockLog().heldDuring.empty())
        << "first step under the lock: " << lockLog().heldDuring.front();
    EXPECT_EQ(lockLog().freeDuring, (std::vector<std::string>{"maker", "build", "destroy", "maker",
                                                              "build", "read", "destroy"}));
}

// A device output is unlinked under the lock, and the pool gets it back whole afterwards: the
// next one starts unconnected, and the graph holds nothing of the old one.
TEST_F(EditLock, ADeviceOutputLeavesTheGraphBeforeItsSlotIsRestored) {
    VTContraption* gen = add("TestGen");
    VTContraption* out = add("SoundOut");
    ASSERT_TRUE(doc->Connect(gen, 0, out, 0));
    SGSignalProcessor* processor = &out->processor();
    doc->DeleteContraption(out);
    EXPECT_EQ(processor->context(), nullptr);
    EXPECT_EQ(gen->processor().outlet(0).refs.size(), 0u);
    EXPECT_TRUE(doc->CanCreate(VTContraptionFactory::instance().findMaker("SoundOut")->index()));
    VTContraption* again = add("SoundOut");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(&again->processor(), processor);
    EXPECT_EQ(again->connectionCount(), 0);
    EXPECT_EQ(processor->context(), &doc->Context());
}

}  // namespace
}  // namespace vantrel::test
