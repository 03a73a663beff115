// SPDX-License-Identifier: GPL-3.0-or-later
// The patcher pop-up with its "New" menu, and the patcher's edits reaching the document.
#include <stdlib.h>

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QInputDialog>
#include <QLabel>
#include <QTimer>

#include "GuiFixture.h"
#include "contraptions/VTEditorWindow.h"
#include "editors/TContraptionForm.h"
#include "editors/VTFormHeader.h"
#include "editors/VTPropertiesPane.h"
#include "editors/io/TSoundInForm.h"
#include "platform/VTHelpViewer.h"

namespace vantrel::test {
namespace {

// The texts of a menu's actions in order; a separator gives an empty string, as the expected
// pop-up list shows.
std::vector<std::string> titles(const QMenu& menu) {
    std::vector<std::string> out;
    for (QAction* a : menu.actions()) out.push_back(a->text().toStdString());
    return out;
}

// Finds an action by exact text; on a miss it records a failure and returns a static placeholder,
// so the test carries on without a null pointer.
QAction* item(const QMenu& menu, const std::string& title) {
    for (QAction* a : menu.actions())
        if (a->text().toStdString() == title) return a;
    ADD_FAILURE() << "no item " << title;
    static QAction none;
    return &none;
}

// The submenu with that title, or null when there is none, which tests use to check that a submenu
// is absent.
QMenu* submenu(const QMenu& menu, const std::string& title) {
    for (QAction* a : menu.actions())
        if (a->menu() && a->text().toStdString() == title) return a->menu();
    return nullptr;
}

// The pop-up holds Delete, Duplicate and Rename..., a separator, Open Editor and Help, a separator
// and New; Open Editor is the default action.
TEST_F(MainFormTest, ThePopupHoldsNodeCommandsAndNewByCategory) {
    make();
    const std::vector<std::string> popup = titles(form->PatcherPopup());
    EXPECT_EQ(popup, (std::vector<std::string>{"Delete", "Duplicate", "Rename...", "",
                                               "Open Editor", "Help", "", "New"}));
    EXPECT_EQ(form->PatcherPopup().defaultAction()->text(), "Open Editor");
    const std::vector<std::string> categories = titles(form->NewMenu());
    // Only the first six categories are checked in order; plug-in submenus may follow.
    const std::vector<std::string> first(categories.begin(), categories.begin() + 6);
    EXPECT_EQ(first, (std::vector<std::string>{"Input / Output", "Signal Generators", "Effects",
                                               "Filters", "Mixers", "Busses"}));
    EXPECT_EQ(submenu(form->NewMenu(), "VST Plugins"), nullptr) << "no plug-ins, no submenu";

    // Every maker sits in the submenu of its category, in registration order.
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    // Expected contents built from the factory, grouped by category in registration order; makers
    // with an empty category have no submenu and are skipped.
    std::map<std::string, std::vector<std::string>> expected;
    for (int i = 0; i < factory.makerCount(); ++i)
        expected[factory.maker(i).category()].push_back(factory.maker(i).name());
    for (const auto& [category, makers] : expected) {
        if (category.empty()) continue;
        QMenu* menu = submenu(form->NewMenu(), category);
        ASSERT_NE(menu, nullptr) << category;
        EXPECT_EQ(titles(*menu), makers) << category;
    }
    EXPECT_EQ(titles(*submenu(form->NewMenu(), "Signal Generators")).front(), "TestGen");
}

TEST_F(MainFormTest, ScannedPlugInsGetTheirFoldersInAVstPluginsSubmenu) {
    // A scan result made by hand: a folder holding one plug-in, and one plug-in at the top, each
    // tied to an existing maker index.
    plugins.folders.push_back(
        {"synths", {}, {{"Alpha", "/x/synths/Alpha.so", makerIndex("TestGen")}}});
    plugins.plugins.push_back({"Beta", "/x/Beta.so", makerIndex("Drums")});
    make();
    QMenu* vst = submenu(form->NewMenu(), "VST Plugins");
    ASSERT_NE(vst, nullptr);
    // The VST submenu is the last item; its folder comes before the plug-in at the top level.
    EXPECT_EQ(form->NewMenu().actions().back()->menu(), vst) << "the last item";
    EXPECT_EQ(titles(*vst), (std::vector<std::string>{"synths", "Beta"}));
    EXPECT_EQ(titles(*submenu(*vst, "synths")), std::vector<std::string>{"Alpha"});
}

TEST_F(MainFormTest, LV2PluginsGetASubmenuOfTheirOwnAfterTheVstOneWithAFolderPerClass) {
    plugins.plugins.push_back({"Beta", "/x/Beta.so", makerIndex("Drums")});
    lv2Plugins.folders.push_back(
        {"Delay", {}, {{"MDA Delay", "http://example.org/delay", makerIndex("TestGen")}}});
    lv2Plugins.folders.push_back(
        {"Reverb", {}, {{"Room", "http://example.org/room", makerIndex("Bassline")}}});
    make();
    QMenu* lv2 = submenu(form->NewMenu(), "LV2 Plugins");
    ASSERT_NE(lv2, nullptr);
    EXPECT_EQ(form->NewMenu().actions().back()->menu(), lv2) << "the last item";
    ASSERT_NE(submenu(form->NewMenu(), "VST Plugins"), nullptr);
    EXPECT_EQ(titles(*lv2), (std::vector<std::string>{"Delay", "Reverb"}));
    EXPECT_EQ(titles(*submenu(*lv2, "Reverb")), std::vector<std::string>{"Room"});
    // The menu item of the Bassline maker index carries the plug-in's name, Room.
    EXPECT_EQ(form->MakerAction(makerIndex("Bassline"))->text(), "Room");
}

// The window lists the LV2 plug-ins on a thread of their own: it opens without them, the
// submenu comes as the last item when the list is ready, its plug-ins are made as any other, and
// a window opened later has the list at once. The only test whose window finds plug-ins.
TEST_F(MainFormTest, LV2PluginsAreListedInTheBackgroundOncePerRun) {
    // VST_PATH names an empty folder and LV2_PATH the fixture folder, so the scan switched on by
    // scanPlugins finds only the fixture's plug-ins.
    QTemporaryDir noVst;
    setenv("VST_PATH", noVst.path().toUtf8().constData(), 1);
    setenv("LV2_PATH", VANTREL_LV2_FIXTURE_DIR, 1);
    scanPlugins = true;
    // The report of the fixture's broken bundle is captured until the wait ends, then thrown away.
    testing::internal::CaptureStderr();  // the fixtures' broken bundle is reported
    make();
    // Right after make the submenu is absent: the listing runs on a thread of its own.
    EXPECT_EQ(submenu(form->NewMenu(), "LV2 Plugins"), nullptr) << "the window did not wait";
    QMenu* lv2 = nullptr;
    // Polls every 20 ms, letting events run, for up to 60 seconds, until the submenu appears.
    for (QDeadlineTimer deadline(60000); !lv2 && !deadline.hasExpired();) {
        QTest::qWait(20);
        lv2 = submenu(form->NewMenu(), "LV2 Plugins");
    }
    testing::internal::GetCapturedStderr();
    // The variables are removed so later tests see no plug-in folders.
    unsetenv("VST_PATH");
    unsetenv("LV2_PATH");
    ASSERT_NE(lv2, nullptr);
    EXPECT_EQ(form->NewMenu().actions().back()->menu(), lv2) << "the last item";
    const std::string stateful = "urn:vantrel:test:stateful";
    // The listed plug-in is registered under its URI, which is also the name addFromMenu looks
    // for.
    ASSERT_NE(VTContraptionFactory::instance().findRegisteredMaker(stateful), nullptr);
    VTContraption* made = addFromMenu(stateful, 40, 40);
    ASSERT_NE(made, nullptr) << "its bundle is loaded when it is made";
    EXPECT_EQ(made->makerName(), stateful);

    // A second window, made after the first is destroyed, has the submenu at once from the list
    // kept for the run.
    form.reset();
    make();
    EXPECT_NE(submenu(form->NewMenu(), "LV2 Plugins"), nullptr) << "the list is made once";
}

TEST_F(MainFormTest, ANewContraptionLandsWhereTheRightButtonWasPressed) {
    make();
    // deviceUpdates counts the engine's device updates; adding one contraption raises it by
    // exactly one.
    const int updates = engine.deviceUpdates;
    VTContraption* c = addFromMenu("TestGen", 60, 70);
    ASSERT_NE(c, nullptr);
    // The first TestGen is named after its kind with the suffix _1.
    EXPECT_EQ(c->name(), "TestGen_1");
    ASSERT_EQ(panel().NodeCount(), 1);
    EXPECT_EQ(panel().Nodes(0)->Left(), 60);
    EXPECT_EQ(panel().Nodes(0)->Top(), 70);
    EXPECT_EQ(panel().Nodes(0)->Caption(), "TestGen_1");
    EXPECT_EQ(panel().Nodes(0)->Data(), c);
    EXPECT_EQ(engine.deviceUpdates, updates + 1);
    EXPECT_TRUE(doc().IsModified());
}

TEST_F(MainFormTest, MakersThatCannotCreateAreDisabledWhenThePopupOpens) {
    make();
    ASSERT_NE(addFromMenu("SoundOut", 10, 10), nullptr);
    // A right press at 200,200, where there is no node; opening the pop-up refreshes which makers
    // can create, and SoundOut is off since one already exists.
    form->PatcherPressed(200, 200, true);
    EXPECT_FALSE(form->MakerAction(makerIndex("SoundOut"))->isEnabled()) << "one main output";
    EXPECT_TRUE(form->MakerAction(makerIndex("TestGen"))->isEnabled());
    for (const char* title : {"Delete", "Duplicate", "Rename...", "Open Editor", "Help"})
        EXPECT_FALSE(item(form->PatcherPopup(), title)->isEnabled()) << title << ": no node there";
    form->PatcherPopup().hide();
}

TEST_F(MainFormTest, EditAndHelpActOnTheNodeUnderTheRightPress) {
    // A help viewer that records the topic numbers asked of it; it is made current for this test
    // and removed at its end.
    struct Help : VTHelpViewer {
        void showTopic(int t) override { topics.push_back(t); }
        std::vector<int> topics;
    } help;
    VTHelpViewer::setCurrent(&help);
    make();
    VTContraption* gen = addFromMenu("TestGen", 20, 20);
    form->PatcherPressed(25, 25, true);
    ASSERT_TRUE(item(form->PatcherPopup(), "Open Editor")->isEnabled());
    ASSERT_TRUE(item(form->PatcherPopup(), "Help")->isEnabled());
    item(form->PatcherPopup(), "Help")->trigger();
    item(form->PatcherPopup(), "Open Editor")->trigger();
    form->PatcherPopup().hide();
    EXPECT_TRUE(gen->formState().hasEditorWindow());
    // Help on the node asks the maker's help context; Help Topics asks topic 0.
    EXPECT_EQ(help.topics, std::vector<int>{gen->maker().helpContext()});
    form->MenuAction("&Help Topics")->trigger();
    EXPECT_EQ(help.topics.back(), 0);
    VTHelpViewer::setCurrent(nullptr);
}

TEST_F(MainFormTest, ADoubleClickOnANodeOpensItsEditorInThePropertiesPane) {
    make();
    VTContraption* gen = addFromMenu("TestGen", 20, 20);
    QWidget* viewport = form->PatcherWidget().Viewport();
    // At zoom 100, 30,28 in the viewport lands on the body of the node at 20,20.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(30, 28));
    ASSERT_TRUE(gen->formState().hasEditorWindow());
    auto* window = dynamic_cast<QWidget*>(gen->formState().editorWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(form->PropertiesPane().content()->isAncestorOf(window));
}

TEST_F(MainFormTest, TheSoundInputsFileSwitchUpdatesTheDevicesInUse) {
    make();
    VTContraption* in = addFromMenu("SoundIn", 20, 20);
    ASSERT_NE(in, nullptr);
    in->showEditor();
    auto* editor = dynamic_cast<TSoundInForm*>(in->formState().editorWindow());
    ASSERT_NE(editor, nullptr);
    const int updates = engine.deviceUpdates;
    // Clicking the SoundIn editor's file switch causes one device update.
    QTest::mouseClick(&editor->UseInputFileCheckBox(), Qt::LeftButton);
    EXPECT_EQ(engine.deviceUpdates, updates + 1) << "the device input is no longer needed";
}

TEST_F(MainFormTest, WiringAndDeletingOnThePatcherEditTheDocument) {
    make();
    VTContraption* gen = addFromMenu("TestGen", 20, 20);
    VTContraption* out = addFromMenu("SoundOut", 40, 150);
    // A wire from outlet 0 of the generator to inlet 1 of the output.
    drag(nodeOf(gen), 0, nodeOf(out), 1);
    ASSERT_EQ(panel().ConnectionCount(), 1);
    ASSERT_EQ(out->connectionCount(), 1);
    EXPECT_EQ(out->connection(0).source, gen);
    EXPECT_EQ(out->connection(0).inlet, 1);

    // Selecting the wire and clearing it disconnects; clearing a node deletes its contraption.
    focusPatcher();
    // The wire's middle, from its start and end points, in panel coordinates.
    const KDPoint mid{
        (panel().Connections(0)->StartPoint().x + panel().Connections(0)->EndPoint().x) / 2,
        (panel().Connections(0)->StartPoint().y + panel().Connections(0)->EndPoint().y) / 2};
    // Press and release go to the panel itself, in panel coordinates, without the widget's
    // mapping.
    panel().MouseDown({mid.x, mid.y, KDMouseButton::Left, ssLeft});
    panel().MouseUp({mid.x, mid.y, KDMouseButton::Left, ssNone});
    ASSERT_EQ(panel().SelectedConnectionCount(), 1);
    form->EditClear();
    EXPECT_EQ(out->connectionCount(), 0);
    EXPECT_EQ(panel().ConnectionCount(), 0);

    const int updates = engine.deviceUpdates;
    panel().ClearSelection();
    panel().AddToSelection(nodeOf(out));
    form->EditClear();
    EXPECT_EQ(doc().ContraptionCount(), 1);
    // The output was found by the name SoundOut; deleting it updates the devices once.
    EXPECT_EQ(doc().FindContraption("SoundOut"), nullptr);
    EXPECT_EQ(engine.deviceUpdates, updates + 1);
}

TEST_F(MainFormTest, DeleteAndDuplicateActOnTheNodeUnderTheRightPressAsOneStepEach) {
    make();
    VTContraption* gen = addFromMenu("TestGen", 20, 20);
    VTContraption* out = addFromMenu("SoundOut", 40, 150);
    VTContraption* other = addFromMenu("TestGen", 200, 20);
    drag(nodeOf(gen), 0, nodeOf(out), 1);
    drag(nodeOf(other), 0, nodeOf(out), 0);
    const std::string genName = gen->name();
    // The document's text before any edit; each undo below must give it back exactly.
    const std::string before = doc().WriteText();

    // Duplicate: a copy of the node alone, 25 pixels right and down, without its wires to
    // nodes that were not copied; the selection is the copy.
    panel().ClearSelection();
    panel().AddToSelection(nodeOf(other));
    const KDPoint at{nodeOf(gen)->Left() + 4, nodeOf(gen)->Top() + 10};
    // The right press lands on the generator, which is not in the selection, so the pop-up's
    // commands act on the generator alone.
    form->PatcherPressed(at.x, at.y, true);
    // Hidden so the test triggers the items itself.
    form->PatcherPopup().hide();
    // The paste origin before Duplicate, which must leave it as it was.
    const int pasteX = form->PatchClipboard().OriginX();
    item(form->PatcherPopup(), "Duplicate")->trigger();
    ASSERT_EQ(doc().ContraptionCount(), 4);
    VTContraption* copy = doc().ContraptionAt(3);
    EXPECT_NE(copy->name(), genName);
    EXPECT_EQ(nodeOf(copy)->Left(), nodeOf(gen)->Left() + 25);
    EXPECT_EQ(nodeOf(copy)->Top(), nodeOf(gen)->Top() + 25);
    // The generator's wire ran to the output, which was not copied, so the copy has none.
    EXPECT_EQ(copy->connectionCount(), 0);
    EXPECT_EQ(panel().SelectedNodeCount(), 1);
    EXPECT_EQ(panel().SelectedNode(0), nodeOf(copy));
    EXPECT_EQ(form->PatchClipboard().OriginX(), pasteX) << "the next paste goes where it did";
    EXPECT_NE(form->UndoAction()->text().indexOf("Duplicate"), -1);
    form->EditUndo();
    EXPECT_EQ(doc().WriteText(), before);

    // Delete: the node with its wires, one step; the node of another selection stays.
    form->PatcherPressed(at.x, at.y, true);
    form->PatcherPopup().hide();
    item(form->PatcherPopup(), "Delete")->trigger();
    EXPECT_EQ(doc().FindContraption(genName), nullptr);
    EXPECT_EQ(doc().ContraptionCount(), 2);
    EXPECT_EQ(panel().ConnectionCount(), 1);
    form->EditUndo();
    EXPECT_EQ(doc().WriteText(), before);
    form->EditRedo();
    EXPECT_EQ(doc().ContraptionCount(), 2);

    // A node of the selection stands for the selection.
    form->EditUndo();
    panel().ClearSelection();
    panel().AddToSelection(nodeOf(doc().FindContraption(genName)));
    panel().AddToSelection(nodeOf(doc().ContraptionAt(2)));
    form->PatcherPressed(nodeOf(doc().ContraptionAt(2))->Left() + 4,
                         nodeOf(doc().ContraptionAt(2))->Top() + 10, true);
    form->PatcherPopup().hide();
    item(form->PatcherPopup(), "Delete")->trigger();
    EXPECT_EQ(doc().ContraptionCount(), 1);
    form->EditUndo();
    EXPECT_EQ(doc().WriteText(), before);
}

// "Rename..." on the node under a right press, answered in its dialog as a user types.
void renameFromMenu(TMainForm& form, KDPatcherNode* node, const QString& typed) {
    form.PatcherPressed(node->Left() + 4, node->Top() + 10, true);
    form.PatcherPopup().hide();
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "the rename asks in a dialog";
        EXPECT_EQ(dialog->textValue().toStdString(), node->Caption()) << "offered as it is";
        dialog->setTextValue(typed);
        dialog->accept();
        answered = true;
    });
    item(form.PatcherPopup(), "Rename...")->trigger();
    EXPECT_TRUE(answered);
}

// The header caption of the contraption's editor form, or an empty string when it has no such
// editor.
std::string editorCaption(VTContraption* c) {
    auto* form = dynamic_cast<TContraptionForm*>(c->formState().editorWindow());
    return form ? form->header().label().text().toStdString() : std::string();
}

TEST_F(MainFormTest, RenameFollowsTheNamingRuleAndIsOneStepOfTheHistory) {
    make();
    VTContraption* gen = addFromMenu("TestGen", 20, 20);
    VTContraption* other = addFromMenu("TestGen", 200, 20);
    VTContraption* out = addFromMenu("SoundOut", 40, 150);
    drag(nodeOf(gen), 0, nodeOf(out), 1);
    gen->showEditor();
    settle();
    ASSERT_EQ(editorCaption(gen), "TestGen_1");
    const std::string before = doc().WriteText();
    // Width before the rename, to check that the node grows to fit a longer caption.
    const int widthBefore = nodeOf(gen)->BoundsRect().Width();

    renameFromMenu(*form, nodeOf(gen), "  LeadOscillator_5 ");
    EXPECT_TRUE(box.messages.empty());
    EXPECT_EQ(gen->name(), "LeadOscillator_5") << "spaces around the name are left out";
    EXPECT_EQ(nodeOf(gen)->Caption(), "LeadOscillator_5");
    EXPECT_GT(nodeOf(gen)->BoundsRect().Width(), widthBefore) << "the node fits its caption";
    EXPECT_EQ(editorCaption(gen), "LeadOscillator_5");
    // A wire line in the document gives source name, outlet, target name and inlet, so it now
    // names the renamed source.
    EXPECT_NE(doc().WriteText().find("\tLeadOscillator_5\t0\tSoundOut\t1"), std::string::npos)
        << "the wire is the renamed node's";
    // The undo label names the contraption by its old name.
    EXPECT_NE(form->UndoAction()->text().indexOf("Rename TestGen_1"), -1)
        << form->UndoAction()->text().toStdString();
    EXPECT_TRUE(doc().IsModified());

    form->EditUndo();
    EXPECT_EQ(doc().WriteText(), before);
    EXPECT_EQ(nodeOf(gen)->Caption(), "TestGen_1");
    EXPECT_EQ(editorCaption(gen), "TestGen_1");
    form->EditRedo();
    EXPECT_EQ(gen->name(), "LeadOscillator_5");
    EXPECT_EQ(nodeOf(gen)->Caption(), "LeadOscillator_5");
    EXPECT_EQ(editorCaption(gen), "LeadOscillator_5");
    const std::string renamed = doc().WriteText();

    // Names the rule refuses: a message each, and nothing changes.
    for (const char* bad : {"Lead", "Lead_0", "Lead Osc_6", "TestGen_2", "Lead_2", ""}) {
        box.messages.clear();
        renameFromMenu(*form, nodeOf(gen), bad);
        ASSERT_EQ(box.messages.size(), 1u) << bad;
        EXPECT_EQ(box.messages[0].icon, VTMessageIcon::Warning);
        EXPECT_NE(box.messages[0].text.find('"' + std::string(bad) + '"'), std::string::npos)
            << box.messages[0].text;
        EXPECT_EQ(doc().WriteText(), renamed) << bad;
        EXPECT_EQ(nodeOf(gen)->Caption(), "LeadOscillator_5");
        // The undo label still names the earlier rename, so no step was added.
        EXPECT_NE(form->UndoAction()->text().indexOf("Rename"), -1) << "no step was added";
    }
    EXPECT_EQ(other->name(), "TestGen_2");

    // The device outputs are named after their slot and keep it.
    form->PatcherPressed(nodeOf(out)->Left() + 4, nodeOf(out)->Top() + 10, true);
    form->PatcherPopup().hide();
    // For a device output the rename item is disabled.
    EXPECT_FALSE(item(form->PatcherPopup(), "Rename...")->isEnabled());
}

}  // namespace
}  // namespace vantrel::test
