// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "audio/VTIOContraptionPool.h"
#include "audio/VTSoundOut.h"
#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "library/generators/VTTestSignalGenerator.h"
#include "makers/VTMakerTable.h"

namespace {

// Checks the factory's maker table and the contraptions it builds: registration order, categories
// and help contexts, per-kind instance numbering, the text a new entry writes, and the
// single-instance device kinds served from the I/O pool. Every test reaches the factory through
// factory(), which runs registerAllMakers() before returning the singleton, so no test depends on
// which one ran first. Numbered kinds take the lowest free number. Destroying a contraption frees
// its number or its device for the next creation.
VTContraptionFactory& factory() {
    registerAllMakers();
    return VTContraptionFactory::instance();
}

TEST(MakerTable, RegistersEveryBuiltKindOnceInTheTablesOrder) {
    int count = factory().makerCount();
    registerAllMakers();
    // The count is read before and after a second registerAllMakers call, so an unchanged count
    // shows each kind is added only once.
    EXPECT_EQ(factory().makerCount(), count) << "a second call registers nothing";
    ASSERT_GE(count, 1);

    struct Row {
        const char* name;
        const char* category;
        int help;
        bool numbered;
        bool editor;
    };
    // Rows are listed in the table's order, and a row's position is the index its maker must
    // report: TestGen 0, SoundIn 1, SoundOut 2, the fourteen aux kinds 3 to 16 and MidiIn 17.
    std::vector<Row> table = {
        {"TestGen", "Signal Generators", 1002, true, true},
        {"SoundIn", "Input / Output", 1000, false, true},
        {"SoundOut", "Input / Output", 1001, false, true},
    };
    static const char* const aux[] = {"AuxOut1", "AuxOut2", "AuxOut3", "AuxOut4", "AuxOut5",
                                      "AuxOut6", "AuxOut7", "AuxIn1",  "AuxIn2",  "AuxIn3",
                                      "AuxIn4",  "AuxIn5",  "AuxIn6",  "AuxIn7"};
    for (const char* name : aux) table.push_back({name, "Input / Output", 1024, false, false});
    table.push_back({"MidiIn", "Input / Output", 1026, true, true});
    int index = 0;
    for (const Row& row : table) {
        VTContraptionMaker* m = factory().findMaker(row.name);
        ASSERT_NE(m, nullptr) << row.name;
        EXPECT_EQ(m->index(), index) << row.name;
        EXPECT_EQ(&factory().maker(index), m);
        EXPECT_EQ(m->category(), row.category);
        EXPECT_EQ(m->helpContext(), row.help);
        // numbered is the inverse of unnumbered(); among these rows only TestGen and MidiIn get
        // numbered names.
        EXPECT_EQ(m->unnumbered(), !row.numbered);
        EXPECT_EQ(m->hasEditor(), row.editor);
        ++index;
    }
}

TEST(MakerTable, EveryCategoryIsOneOfTheMenusCategories) {
    for (int i = 0; i < factory().makerCount(); ++i) {
        const std::string& category = factory().maker(i).category();
        // An empty category passes, as does any name in kMakerCategoryOrder.
        bool known = category.empty();
        for (auto c : kMakerCategoryOrder) known = known || c == category;
        EXPECT_TRUE(known) << factory().maker(i).name() << ": " << category;
    }
}

TEST(TestGenKind, InstancesAreNumberedFromOneAndNumbersReturn) {
    std::vector<std::unique_ptr<VTContraption>> made;
    for (int i = 0; i < 3; ++i) made.push_back(factory().createContraption("TestGen", {}));
    EXPECT_EQ(made[0]->name(), "TestGen_1");
    EXPECT_EQ(made[1]->name(), "TestGen_2");
    EXPECT_EQ(made[2]->name(), "TestGen_3");
    EXPECT_NE(dynamic_cast<VTTestSignalGenerator*>(&made[0]->processor()), nullptr);
    EXPECT_EQ(made[0]->inletCount(), 0);
    EXPECT_EQ(made[0]->outletCount(), 1);
    // Erasing the middle generator frees number 2, so the next creation takes 2 rather than 4.
    made.erase(made.begin() + 1);
    made.push_back(factory().createContraption("TestGen", {}));
    EXPECT_EQ(made.back()->name(), "TestGen_2");
}

TEST(TestGenKind, StoredNamesAreKeptAndANewOneTakesTheLowestFreeNumber) {
    auto loaded = factory().createContraption("TestGen", "TestGen_7");
    EXPECT_EQ(loaded->name(), "TestGen_7");
    // The stored name TestGen_7 is already taken, so this one falls back to the lowest free
    // number, 1, and the fresh one after it gets 2.
    auto twin = factory().createContraption("TestGen", "TestGen_7");
    EXPECT_EQ(twin->name(), "TestGen_1");
    auto fresh = factory().createContraption("TestGen", {});
    EXPECT_EQ(fresh->name(), "TestGen_2");
}

TEST(TestGenKind, ANewGeneratorWritesTheDocumentedEntry) {
    auto c = factory().createContraption("TestGen", {});
    c->setNodePosition(40, 60);
    std::ostringstream out;
    c->writeEntry(out);
    // The presets field is twenty empty groups inside one pair of braces: "{ {  }", then nineteen
    // ", {  }", then " }".
    std::string presets = "{ {  }";
    for (int k = 1; k < 20; ++k) presets += ", {  }";
    presets += " }";
    // The entry holds the kind, the name, the property text and the presets, separated by tabs,
    // followed by a node block that carries the position 40 60.
    EXPECT_EQ(out.str(), "TestGen\tTestGen_1\t{ 0, 440, 1 }\t" + presets +
                             "{ }{ 40 60 F Z Z 0 0 Z Z Z Z  }\t");
}

// A document holding two "SoundOut" entries gets the first; the second is refused and the
// kind is not offered while the first lives.
TEST(DeviceKinds, ExistOnceThroughTheFactoryAndAreNamedAfterTheirKind) {
    VTContraptionMaker* maker = factory().findMaker("SoundOut");
    ASSERT_NE(maker, nullptr);
    EXPECT_TRUE(maker->isAvailable());
    auto first = factory().createContraption("SoundOut", "SoundOut");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "SoundOut");
    // The device contraption borrows the pool's sound-out processor instead of owning one.
    EXPECT_FALSE(first->ownsProcessor());
    EXPECT_EQ(&first->processor(),
              static_cast<SGSignalProcessor*>(VTIOContraptionPool::instance().soundOut()));
    EXPECT_FALSE(maker->isAvailable());
    // While the first SoundOut lives, the maker reports unavailable and a second creation returns
    // null.
    EXPECT_EQ(factory().createContraption("SoundOut", "SoundOut"), nullptr);
    auto aux = factory().createContraption("AuxIn3", {});
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(aux->name(), "AuxIn3");
    EXPECT_TRUE(VTIOContraptionPool::instance().inputInUse(3));
    // Destroying both contraptions releases the device and input 3, so the kind becomes available
    // again.
    first.reset();
    aux.reset();
    EXPECT_TRUE(maker->isAvailable());
    EXPECT_FALSE(VTIOContraptionPool::instance().inputInUse(3));
}

}  // namespace
