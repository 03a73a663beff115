// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>

#include "ContraptionFixtures.h"
#include "platform/VTHelpViewer.h"
#include "signal/SGDynSigContext.h"

using vantrel::test::CountingParams;
using vantrel::test::FakeEditorFactory;
using vantrel::test::ModifiedCounter;
using vantrel::test::ParamsMaker;
using vantrel::test::Through;

namespace {

// Owning constructor: the contraption takes the unique_ptr and sets the processor's owner
// back-pointer, and destroying the contraption destroys the processor exactly once, as the
// destroyed counter shows. Each of the kPresetCount slots starts unset but already refers to the
// processor's property table.
TEST(Contraption, OwnsItsProcessorPresetsAndTables) {
    ParamsMaker maker("TestGen", "Signal Generators", 1002);
    int destroyed = 0;
    auto proc = std::make_unique<CountingParams>(&destroyed);
    CountingParams* raw = proc.get();
    auto c = std::make_unique<VTContraption>(maker, "", std::move(proc));
    EXPECT_EQ(raw->owner, c.get());
    EXPECT_TRUE(c->ownsProcessor());
    EXPECT_EQ(c->makerName(), "TestGen");
    EXPECT_EQ(c->inletCount(), 0);
    EXPECT_EQ(c->outletCount(), 1);
    EXPECT_EQ(c->currentPreset(), -1);
    EXPECT_FALSE(c->controllers().hasContent());
    EXPECT_EQ(&c->controllers().contraption(), c.get());
    EXPECT_EQ(&c->formState().contraption(), c.get());
    for (int k = 0; k < VTContraption::kPresetCount; ++k) {
        EXPECT_FALSE(c->isPresetSet(k));
        EXPECT_EQ(&c->preset(k).table(), &raw->propertyTable());
    }
    c.reset();
    EXPECT_EQ(destroyed, 1);
}

// A processor passed by reference is only borrowed: owner points at the contraption while it lives
// and is null again afterwards, and destroyed stays 0 because the caller keeps the object.
TEST(Contraption, ABorrowedProcessorOutlivesItAndForgetsIt) {
    ParamsMaker maker("SoundOut", "Input / Output", 1001, VTContraptionMaker::Naming::Unnumbered,
                      VTContraptionMaker::Editor::Present);
    int destroyed = 0;
    CountingParams pooled(&destroyed);
    {
        VTContraption c(maker, {}, pooled);
        EXPECT_FALSE(c.ownsProcessor());
        EXPECT_EQ(pooled.owner, &c);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(pooled.owner, nullptr);
}

TEST(Contraption, DestructionClosesTheEditorBeforeTheProcessorGoes) {
    FakeEditorFactory editors;
    ParamsMaker maker("TestGen", "Signal Generators", 1002);
    int destroyed = 0;
    auto c =
        std::make_unique<VTContraption>(maker, "", std::make_unique<CountingParams>(&destroyed));
    std::string name = c->name();
    // With watch pointing at the destroyed counter, the fake window copies the counter's value as
    // it is destroyed; a 0 there proves the editor went while the processor still existed.
    editors.log.watch = &destroyed;
    c->showEditor();
    EXPECT_TRUE(c->formState().hasEditorWindow());
    c.reset();
    EXPECT_EQ(editors.log.destroyed, 1);
    EXPECT_EQ(editors.log.watchedAtDestruction, 0) << "the processor was still there";
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(VTContraptionFactory::instance().findContraption(name), nullptr);
    // The first contraption of a fresh maker takes number 1 (its name ends in _1), and destruction
    // hands that number back to the maker's numberer and removes the name from the factory's
    // lookup.
    EXPECT_TRUE(maker.numberer().isFree(1));
}

TEST(Contraption, ListsItsConnectionsInletByInletInTheOrderTheyWereMade) {
    ParamsMaker sources("Src", "", 0);
    ParamsMaker mixers("Mix", "", 0);
    SGDynSigContext context;
    auto a = sources.create({});
    auto b = sources.create({});
    auto mix = std::make_unique<VTContraption>(mixers, "", std::make_unique<Through>(2, 1));
    // All three processors join one context, so connect can link them.
    for (auto* c : {a.get(), b.get(), mix.get()}) c->processor().setContext(&context);

    {
        SGDynSigContext::Locked hold(context);
        // Made in the order b→1, a→1, a→0, the connections are listed by inlet first and by
        // creation order within an inlet: {0,a}, {1,b}, {1,a}.
        context.connect(hold, &b->processor(), 0, &mix->processor(), 1);
        context.connect(hold, &a->processor(), 0, &mix->processor(), 1);
        context.connect(hold, &a->processor(), 0, &mix->processor(), 0);
    }

    ASSERT_EQ(mix->connectionCount(), 3);
    struct Expected {
        int inlet;
        VTContraption* source;
    } expected[] = {{0, a.get()}, {1, b.get()}, {1, a.get()}};
    for (int k = 0; k < 3; ++k) {
        auto conn = mix->connection(k);
        EXPECT_EQ(conn.inlet, expected[k].inlet) << k;
        EXPECT_EQ(conn.source, expected[k].source) << k;
        EXPECT_EQ(conn.outlet, 0) << k;
    }
    // Indices outside 0 to connectionCount()-1, here 3 and -1, give a connection whose source is
    // null instead of failing.
    EXPECT_EQ(mix->connection(3).source, nullptr);
    EXPECT_EQ(mix->connection(-1).source, nullptr);
    EXPECT_EQ(a->connectionCount(), 0);

    {
        // Destroying a under the context lock takes both of its connections into mix with it,
        // which leaves only b's on inlet 1.
        SGDynSigContext::Locked hold(context);
        a.reset();  // its processor leaves the graph with its connections
    }
    ASSERT_EQ(mix->connectionCount(), 1);
    EXPECT_EQ(mix->connection(0).source, b.get());
    {
        // The remaining contraptions are also destroyed under the lock, as a was.
        SGDynSigContext::Locked hold(context);
        mix.reset();
        b.reset();
    }
}

TEST(Contraption, PresetSlotsFollowTheCurrentPresetRule) {
    ModifiedCounter modified;
    ParamsMaker maker("TestGen", "Signal Generators", 1002);
    auto c = maker.create({});
    auto& proc = static_cast<CountingParams&>(c->processor());
    proc.amplitude.setValue(0.5);
    // Storing makes the slot current and sends exactly one modified notice.
    c->storePreset(0);
    EXPECT_EQ(c->currentPreset(), 0);
    EXPECT_TRUE(c->isPresetSet(0));
    EXPECT_EQ(modified.count, 1);

    proc.amplitude.setValue(0.9);
    // Recalling the slot that is already current is ignored: amplitude stays 0.9 and no notice is
    // sent. forgetCurrentPreset sends a notice and drops the current slot, so the next recall
    // restores 0.5.
    c->recallPreset(0);
    EXPECT_EQ(proc.amplitude.value(), 0.9) << "recalling the current slot again does nothing";
    EXPECT_EQ(modified.count, 1);
    c->forgetCurrentPreset();
    EXPECT_EQ(modified.count, 2);
    c->recallPreset(0);
    EXPECT_EQ(proc.amplitude.value(), 0.5);
    EXPECT_EQ(c->currentPreset(), 0);

    // Clearing the current slot also resets currentPreset to -1.
    c->clearPreset(0);
    EXPECT_EQ(c->currentPreset(), -1);
    EXPECT_FALSE(c->isPresetSet(0));
    // Slots -1 and 20 are out of range; store, recall and clear leave them unset and send no
    // notice.
    for (int k : {-1, 20}) {
        int before = modified.count;
        c->storePreset(k);
        c->recallPreset(k);
        c->clearPreset(k);
        EXPECT_FALSE(c->isPresetSet(k));
        EXPECT_EQ(modified.count, before) << "slot " << k << " does not exist";
    }
}

// Installs itself as the current help viewer while it lives and records every topic it is asked to
// show.
struct RecordingHelp : VTHelpViewer {
    RecordingHelp() { setCurrent(this); }
    ~RecordingHelp() override { setCurrent(nullptr); }
    void showTopic(int topic) override { topics.push_back(topic); }
    std::vector<int> topics;
};

TEST(Contraption, HelpOpensTheMakersTopicWhenItHasOne) {
    ParamsMaker withTopic("TestGen", "Signal Generators", 1002);
    ParamsMaker without("Plain", "", 0);
    auto a = withTopic.create({});
    auto b = without.create({});
    a->showHelp();  // no viewer installed: nothing happens
    RecordingHelp help;
    a->showHelp();
    b->showHelp();
    // Only the maker with topic 1002 opens anything; the maker created with 0 opens no topic, and
    // the call made before the viewer existed records nothing.
    EXPECT_EQ(help.topics, std::vector<int>{1002});
}

TEST(Contraption, EditorsComeFromTheInstalledFactoryForKindsThatHaveOne) {
    ParamsMaker editable("TestGen", "Signal Generators", 1002);
    // Editor::None makes hasEditor false, and showEditor then builds no window even with a factory
    // installed.
    ParamsMaker bare("M2Buss", "Busses", 1018, VTContraptionMaker::Naming::Numbered,
                     VTContraptionMaker::Editor::None);
    auto a = editable.create({});
    auto b = bare.create({});
    EXPECT_TRUE(a->hasEditor());
    EXPECT_FALSE(b->hasEditor());

    // No factory is installed yet, so the call creates no window.
    a->showEditor();  // no user interface: no window, no harm
    EXPECT_FALSE(a->formState().hasEditorWindow());

    FakeEditorFactory editors;
    ModifiedCounter modified;
    b->showEditor();
    EXPECT_FALSE(b->formState().hasEditorWindow());
    EXPECT_EQ(editors.log.built, 0);

    a->formState().setEditorPosition(30, 50);
    // Two calls build one window but raise it each time. The window opens at the stored position
    // 30, 50 with the contraption's name as caption.
    a->showEditor();
    a->showEditor();
    EXPECT_EQ(editors.log.built, 1) << "one window per contraption";
    EXPECT_EQ(editors.log.raised, 2) << "brought into view every time";
    EXPECT_EQ(editors.log.caption, a->name());
    EXPECT_EQ(editors.log.openedLeft, 30);
    EXPECT_EQ(editors.log.openedTop, 50);

    // While the window is open, editorLeft reads the window's own position, so moving the fake to
    // 120, 80 changes it. Closing keeps that position and sends no modified notice.
    auto* window = static_cast<vantrel::test::FakeEditor*>(a->formState().editorWindow());
    window->left = 120;
    window->top = 80;
    EXPECT_EQ(a->formState().editorLeft(), 120) << "the open window's position counts";
    a->formState().closeEditor();
    EXPECT_EQ(editors.log.destroyed, 1);
    EXPECT_EQ(modified.count, 0) << "closing an editor is no change of the patch";
    EXPECT_EQ(a->formState().editorLeft(), 120) << "kept while the window is closed";
    EXPECT_EQ(a->formState().editorTop(), 80);
}

// A kind whose editor class is known where the maker is declared builds it directly.
struct OwnForm : vantrel::test::FakeEditor {
    // A static log, because the maker's createEditor is given only the contraption and cannot pass
    // a log in.
    static vantrel::test::EditorLog log;
    explicit OwnForm(VTContraption& c) : FakeEditor(log), contraption(&c) {}
    VTContraption* contraption;
};
vantrel::test::EditorLog OwnForm::log;

struct OwnFormMaker : VTContraptionMakerTemplate<CountingParams> {
    using VTContraptionMakerTemplate::VTContraptionMakerTemplate;
    // This override builds the form without any FakeEditorFactory installed, which is the path the
    // test below checks.
    std::unique_ptr<VTEditorWindow> createEditor(VTContraption& contraption) override {
        return std::make_unique<OwnForm>(contraption);
    }
};

TEST(Contraption, AMakerWithItsOwnFormBuildsThatForm) {
    OwnFormMaker maker("Formed", "Effects", 1);
    auto c = maker.create({});
    c->showEditor();
    ASSERT_TRUE(c->formState().hasEditorWindow());
    EXPECT_EQ(static_cast<OwnForm*>(c->formState().editorWindow())->contraption, c.get());
    // The caption is the instance name: the maker's first instance gets the suffix _1.
    EXPECT_EQ(OwnForm::log.caption, "Formed_1");
    c.reset();
    EXPECT_EQ(OwnForm::log.destroyed, 1);
}

}  // namespace
