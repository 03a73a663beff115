// SPDX-License-Identifier: GPL-3.0-or-later
// The meter toolbars, their pop-ups, docking and the stored "Meters" and "Toolbars" layout.
#include <QLabel>
#include <QToolBar>

#include "GuiFixture.h"
#include "app/gui/TMeterToolBar.h"
#include "platform/VTSettingsKeys.h"

namespace vantrel::test {
namespace {

using Dock = TMainForm::ToolDock;

// Right after make(), ShownMask is a bit set over the eight meters, with bit 0 for SoundIn, so 1
// means only the first meter of each bar is shown. That first meter lies horizontally at 77 by 22.
TEST_F(MainFormTest, OnlyTheMainMetersShowAtFirstWithTheirCaptionsAndHints) {
    make();
    TMeterToolBar& in = form->InputMeters();
    EXPECT_EQ(in.ShownMask(), 1);
    EXPECT_EQ(form->OutputMeters().ShownMask(), 1);
    EXPECT_EQ(in.Meter(0).Caption(), "SoundIn");
    // Input meters 1 to 7 are captioned AuxIn1 to AuxIn7 by index, as the popup check further down
    // also shows for index 1.
    EXPECT_EQ(in.Meter(7).Caption(), "AuxIn7");
    EXPECT_EQ(form->OutputMeters().Meter(3).Caption(), "AuxOut3");
    EXPECT_EQ(in.MeterWidget(0).toolTip(), "SoundIn Levels");
    EXPECT_EQ(in.Meter(0).SegmentCount(), 14);
    EXPECT_EQ(in.Meter(0).ChannelCount(), 2);
    EXPECT_EQ(in.Meter(0).Orientation(), trHorizontal);
    EXPECT_EQ(in.MeterWidget(0).size(), QSize(77, 22));
}

// 5 is binary 101, so bits 0 and 2 are set, meaning SoundIn and AuxIn2. No OutputMeters value is
// written, so the output bar keeps its default mask of 1.
TEST_F(MainFormTest, StoredMetersFiveShowSoundInAndAuxIn2) {
    settings.writeInteger(VTSettingsKeys::Meters, "InputMeters", 5);
    make();
    // The index goes into the failure message so a wrong meter is named.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(form->InputMeters().MeterShown(i), i == 0 || i == 2) << i;
    EXPECT_EQ(form->OutputMeters().ShownMask(), 1) << "a missing value keeps the default";
}

// The popup has one action per meter, and its ticks are read after popup() opens it. Triggering
// AuxIn1 and then SoundIn changes the mask from 1 to 3 and then to 2.
TEST_F(MainFormTest, TheMeterPopupTicksShownMetersAndTogglesThem) {
    make();
    QMenu& popup = form->InputMeters().Popup();
    ASSERT_EQ(popup.actions().size(), 8);
    EXPECT_EQ(popup.actions()[1]->text(), "AuxIn1");
    popup.popup({0, 0});
    EXPECT_TRUE(popup.actions()[0]->isChecked());
    EXPECT_FALSE(popup.actions()[1]->isChecked());
    popup.actions()[1]->trigger();
    popup.actions()[0]->trigger();
    popup.hide();
    EXPECT_EQ(form->InputMeters().ShownMask(), 2);
    // Opening the popup again must show ticks that match the new mask.
    popup.popup({0, 0});
    EXPECT_FALSE(popup.actions()[0]->isChecked());
    EXPECT_TRUE(popup.actions()[1]->isChecked());
    popup.hide();
}

// Docking at a side stands the bar up and swaps the meter size to 22 by 77, while top and bottom
// lay it flat. The cases start at Right, so the first step leaves the default Top.
TEST_F(MainFormTest, MetersStandAtTheSidesAndLieAtTopAndBottom) {
    make();
    TMeterToolBar& in = form->InputMeters();
    struct Case {
        Dock dock;
        bool vertical;
    };
    for (const Case c : {Case{Dock::Right, true}, Case{Dock::Top, false}, Case{Dock::Left, true},
                         Case{Dock::Bottom, false}}) {
        form->DockToolbar(&in, c.dock);
        EXPECT_EQ(form->DockOf(&in), c.dock);
        EXPECT_EQ(in.Vertical(), c.vertical);
        EXPECT_EQ(in.MeterWidget(0).size(), c.vertical ? QSize(22, 77) : QSize(77, 22));
        EXPECT_EQ(in.Meter(0).Orientation(), c.vertical ? trVertical : trHorizontal);
    }
}

// settle() lets the deferred relayout run, so visibility is checked after the dock change has
// taken effect.
TEST_F(MainFormTest, TheTransportToolbarDropsItsTempoPartsAtTheSides) {
    make();
    QToolBar& transport = form->TransportToolbar();
    form->DockToolbar(&transport, Dock::Right);
    settle();
    EXPECT_FALSE(form->TempoWidget().isVisible());
    EXPECT_FALSE(form->Timecode().isVisible());
    EXPECT_TRUE(form->ButtonAction("Play")->isVisible());
    form->DockToolbar(&transport, Dock::Bottom);
    settle();
    EXPECT_TRUE(form->TempoWidget().isVisible());
    EXPECT_TRUE(form->Timecode().isVisible());
}

// 0x81 sets bits 0 and 7, SoundIn and AuxIn7, and 0x06 sets bits 1 and 2. Destroying the form with
// reset() is what writes the settings, and the second make() builds a fresh form from them.
TEST_F(MainFormTest, TheLayoutIsStoredAndRestored) {
    make();
    form->InputMeters().SetShownMask(0x81);
    form->OutputMeters().SetShownMask(0x06);
    form->DockToolbar(&form->InputMeters(), Dock::Left);
    form->DockToolbar(&form->StandardToolbar(), Dock::Bottom);
    form->TransportToolbar().hide();
    form.reset();
    EXPECT_EQ(settings.readInteger(VTSettingsKeys::Meters, "InputMeters"), 0x81);
    EXPECT_EQ(settings.readInteger(VTSettingsKeys::Meters, "OutputMeters"), 0x06);
    EXPECT_TRUE(settings.keyExists(VTSettingsKeys::Toolbars));

    make();
    EXPECT_EQ(form->InputMeters().ShownMask(), 0x81);
    EXPECT_EQ(form->OutputMeters().ShownMask(), 0x06);
    EXPECT_EQ(form->DockOf(&form->InputMeters()), Dock::Left);
    EXPECT_TRUE(form->InputMeters().Vertical());
    EXPECT_EQ(form->DockOf(&form->StandardToolbar()), Dock::Bottom);
    EXPECT_TRUE(form->TransportToolbar().isHidden());
}

// A five-byte state blob and a LeftDock list that names no real toolbar must both be ignored,
// leaving every bar on its built-in Top dock.
TEST_F(MainFormTest, DamagedToolbarSettingsKeepTheBuiltInLayout) {
    settings.writeBinary(VTSettingsKeys::Toolbars, "State", {1, 2, 3, 4, 5});
    settings.writeString(VTSettingsKeys::Toolbars, "LeftDock", "Nothing,At All");
    make();
    EXPECT_EQ(form->DockOf(&form->StandardToolbar()), Dock::Top);
    EXPECT_EQ(form->DockOf(&form->InputMeters()), Dock::Top);
    EXPECT_FALSE(form->StandardToolbar().isHidden());
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

// The dock menu's fourth action puts the transport inside the patcher pane. That counts as the
// Left dock, so the tempo parts drop as at any side, and the action shows checked when the menu
// opens. The first action brings the transport back to Top.
TEST_F(MainFormTest, TheToolbarPopupDocksTheTransportInThePatcherPane) {
    make();
    QToolBar& transport = form->TransportToolbar();
    QMenu& menu = form->DockMenu(&transport);
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_EQ(menu.actions()[3]->text(), "Dock in Patcher Pane");
    menu.actions()[3]->trigger();
    settle();
    EXPECT_EQ(form->DockOf(&transport), TMainForm::ToolDock::Left);
    EXPECT_TRUE(form->PatcherPane().isAncestorOf(&transport));
    EXPECT_FALSE(form->TempoWidget().isVisible());
    menu.popup({0, 0});
    EXPECT_TRUE(menu.actions()[3]->isChecked());
    menu.hide();
    menu.actions()[0]->trigger();
    EXPECT_EQ(form->DockOf(&transport), TMainForm::ToolDock::Top);
}

}  // namespace
}  // namespace vantrel::test
