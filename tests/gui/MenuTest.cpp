// SPDX-License-Identifier: GPL-3.0-or-later
// The menus and toolbars as the user sees them: captions, shortcuts, separators, hints.
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "GuiFixture.h"

namespace vantrel::test {
namespace {

// "-" stands for a separator; a caption ending in ">" for a submenu.
std::vector<std::string> layoutOf(const QMenu& menu) {
    // Each item reads as caption, then " >" for a submenu, then the shortcut in brackets, for
    // example "&Open... [Ctrl+O]".
    std::vector<std::string> items;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            items.push_back("-");
            continue;
        }
        std::string item = a->text().toStdString();
        if (a->menu()) item += " >";
        // QKeySequence::toString defaults to the portable format, so shortcuts read as "Ctrl+N"
        // whatever the platform.
        if (!a->shortcut().isEmpty()) item += " [" + a->shortcut().toString().toStdString() + "]";
        items.push_back(item);
    }
    return items;
}

TEST_F(MainFormTest, MenusHoldEveryCommandWithItsShortcutAndSeparators) {
    make();
    std::vector<std::string> bar;
    // Top-level captions are compared with their & mnemonics kept.
    for (QAction* a : form->menuBar()->actions()) bar.push_back(a->text().toStdString());
    EXPECT_EQ(bar, (std::vector<std::string>{"&File", "&Edit", "&View", "&Control", "&Help"}));

    struct Case {
        QMenu* menu;
        std::vector<std::string> items;
    };
    // The whole lists are compared, so any item that is added, dropped, renamed or moved fails the
    // test.
    const Case cases[] = {
        {&form->FileMenu(),
         {"&New [Ctrl+N]", "&Open... [Ctrl+O]", "&Reopen >", "Revert", "-", "&Save [Ctrl+S]",
          "Save &As...", "-", "&Export as Wave File... [Ctrl+E]", "-", "E&xit"}},
        {&form->EditMenu(),
         {"&Undo [Ctrl+Z]", "&Redo [Ctrl+Y]", "-", "Cu&t [Ctrl+X]", "&Copy [Ctrl+C]",
          "&Paste [Ctrl+V]", "-", "Cle&ar [Del]", "Select A&ll [Ctrl+A]", "-",
          "Add C&ontraption... [Ctrl+T]", "-", "&Settings... [F4]"}},
        {&form->ViewMenu(),
         {"&Toolbars >", "&Status Bar", "-", "&Patcher Pane", "P&roperties Pane", "&Keyboard", "-",
          "Zoom &In [Ctrl++]", "Zoom O&ut [Ctrl+-]", "Actual Si&ze [Ctrl+0]", "-",
          "&Volume Control"}},
        {&form->ControlMenu(),
         {"Enable &Audio", "Enable &MIDI Controllers", "-", "Parameter Mo&dulation... [F3]", "-",
          "&Play", "&Stop", "&Loop", "-", "&Chase Sync", "&Generate Sync"}},
        {&form->HelpMenu(), {"&Help Topics", "-", "&About Vantrel"}},
        {&form->ToolbarsMenu(), {"Standard", "Transport", "Input Meters", "Output Meters"}},
    };
    for (const Case& c : cases) EXPECT_EQ(layoutOf(*c.menu), c.items);
}

TEST_F(MainFormTest, ToolbarsHoldTheirButtonsInOrderAndDisabledOnesStayDisabled) {
    make();
    // Separators become "|" and actions with no tooltip are left out entirely, so only buttons
    // with a tooltip and separators appear.
    auto hints = [](QToolBar& tb) {
        std::vector<std::string> out;
        for (QAction* a : tb.actions()) {
            if (a->isSeparator())
                out.push_back("|");
            else if (!a->toolTip().isEmpty())
                out.push_back(a->toolTip().toStdString());
        }
        return out;
    };
    EXPECT_EQ(hints(form->StandardToolbar()),
              (std::vector<std::string>{"New", "Open", "Save", "|", "Cut", "Copy", "Paste", "|",
                                        "Undo", "Redo"}));
    const auto transport = hints(form->TransportToolbar());
    // Only the first ten entries and the last are compared, which needs at least ten entries;
    // anything between them is not checked.
    const std::vector<std::string> first(transport.begin(), transport.begin() + 10);
    EXPECT_EQ(first, (std::vector<std::string>{"Play From Start", "Play", "Stop", "Record", "|",
                                               "Go to Start", "Go to End", "|", "Loop", "|"}));
    EXPECT_EQ(transport.back(), "Enable Audio");
    form->UpdateEditControls();
    // A new, unedited document is expected to leave each of these buttons disabled.
    for (const char* off : {"Undo", "Redo", "Record", "Go to End", "Loop"})
        EXPECT_FALSE(form->ButtonAction(off)->isEnabled()) << off;
    EXPECT_FALSE(form->MenuAction("&Generate Sync")->isEnabled());
    EXPECT_EQ(form->TempoEdit().Text(), "120.0");
    EXPECT_EQ(form->TempoWidget().toolTip(), "Tempo");
    // The timecode shows a middle dot (U+00B7) between its two parts.
    EXPECT_EQ(form->Timecode().text(), QString::fromUtf8("000 \u00B7 0"));
}

TEST_F(MainFormTest, MenuItemsCallTheSecondaryWindowsAndTheAboutHandler) {
    // The stub appends one word per call, so the string shows both which windows were asked for
    // and in what order.
    struct Windows : VTSecondaryWindows {
        void ShowExport() override { calls += "export "; }
        void ShowSettings() override { calls += "settings "; }
        void ShowModulation() override { calls += "modulation "; }
        std::string calls;
    } windows;
    make();
    form->SetSecondaryWindows(&windows);
    int about = 0;
    form->SetAboutHandler([&] { ++about; });
    form->MenuAction("&Export as Wave File...")->trigger();
    form->MenuAction("&Settings...")->trigger();
    form->MenuAction("Parameter Mo&dulation...")->trigger();
    // About goes to the handler, not to the secondary windows, so calls holds three words and
    // about is 1.
    form->MenuAction("&About Vantrel")->trigger();
    EXPECT_EQ(windows.calls, "export settings modulation ");
    EXPECT_EQ(about, 1);
}

TEST_F(MainFormTest, VolumeControlIsDisabledWithoutAMixerCommand) {
    make();
    form->UpdateViewMenu();
    EXPECT_FALSE(form->MenuAction("&Volume Control")->isEnabled());
    // The first window is destroyed before make builds another, since a second live main window is
    // refused.
    form.reset();
    volumeCommand = std::vector<std::string>{"/bin/true"};
    make();
    form->UpdateViewMenu();
    EXPECT_TRUE(form->MenuAction("&Volume Control")->isEnabled());
}

TEST_F(MainFormTest, StatusBarAndToolbarItemsTickWhatIsShown) {
    make();
    QAction* status = form->MenuAction("&Status Bar");
    status->trigger();
    EXPECT_TRUE(form->statusBar()->isHidden());
    form->UpdateViewMenu();
    EXPECT_FALSE(status->isChecked());
    // Index 1 is the Transport item in the Toolbars submenu listed in the first test.
    QAction* transport = form->ToolbarsMenu().actions().at(1);
    EXPECT_TRUE(transport->isChecked());
    transport->trigger();
    EXPECT_TRUE(form->TransportToolbar().isHidden());
    EXPECT_FALSE(transport->isChecked());
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

TEST_F(MainFormTest, ASecondMainWindowIsRefusedAndLeavesTheFirstWorking) {
    make();
    FakeEngine other;
    // Constructing a second window while the first exists throws std::logic_error; the checks
    // after it show the message box and the first window are unchanged.
    EXPECT_THROW(TMainForm(other, settings, TMainForm::Options()), std::logic_error);
    EXPECT_EQ(VTMessageBox::current(), &box);
    EXPECT_NE(addFromMenu("TestGen", 10, 10), nullptr);
}

}  // namespace
}  // namespace vantrel::test
