// SPDX-License-Identifier: GPL-3.0-or-later
// The drum sequencer's editor: files, volumes and mutes per row, the 32-step grid and the
// reframe buttons.
#include <QCheckBox>
#include <QPushButton>

#include "EditorFixture.h"
#include "editors/VTGateGrid.h"
#include "editors/VTSoundFileChooser.h"
#include "editors/sequencers/TDrumsForm.h"
#include "params/SGCStringProperty.h"

namespace vantrel::test {
namespace {

// The shared search directories pointed at a scratch folder with two samples.
class DrumsEditor : public KindFormTest {
protected:
    void SetUp() override {
        KindFormTest::SetUp();
        // The samples are written before the form opens so that they already exist in the scratch
        // folder when the form looks for them.
        for (const char* name : {"kick.wav", "averyveryverylongdrumname.wav"}) folder.touch(name);
        form = &open<TDrumsForm>("Drums");
    }
    void TearDown() override {
        VTSoundFileChooser::setDialog(nullptr);
        KindFormTest::TearDown();
    }
    std::uint32_t gates(int row) {
        // The value is read as an int32 and then as a uint32, so a pattern with bit 31 set reads
        // as 0x80000000 rather than a negative number.
        return std::uint32_t(std::int32_t(valueOf("Gates_" + std::to_string(row))));
    }

    // `dir` refers into `folder`, so `folder` is declared first.
    ScratchSoundFolder folder{"drums"};
    const std::filesystem::path& dir = folder.path();
    TDrumsForm* form = nullptr;
};

TEST_F(DrumsEditor, FileCaptionsDropTheExtensionKeepTheLast16AndMarkMissingFiles) {
    folder.write("words.wav", "words, not sound");  // there, but no sound file
    struct Case {
        const char* stored;
        const char* shown;
    };
    // An empty name shows "[ empty ]" and ".wav" is dropped. The 25-character long name keeps only
    // its last 16 characters, "verylongdrumname", after "...". A missing file and a file that
    // isn't sound both get " !".
    for (const Case& k : {Case{"", "[ empty ]"}, Case{"kick.wav", "kick"},
                          Case{"averyveryverylongdrumname.wav", "...verylongdrumname"},
                          Case{"snare.wav", "snare !"}, Case{"words.wav", "words !"}})
        EXPECT_EQ(TDrumsForm::fileCaption(k.stored), k.shown) << k.stored;
}

TEST_F(DrumsEditor, AFileButtonStoresTheChosenSampleAndShowsIt) {
    std::vector<std::string> asked;
    // The dialog returns a full path inside the search folder, but File_2 stores only "kick.wav".
    VTSoundFileChooser::setDialog([&](QWidget*, const std::string& initial) {
        asked.push_back(initial);
        return std::optional<std::string>((dir / "kick.wav").string());
    });
    EXPECT_EQ(form->FileButton(2).text(), "[ empty ]");
    c->storePreset(0);
    QTest::mouseClick(&form->FileButton(2), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    // The dialog starts at a "*.wav" pattern.
    EXPECT_TRUE(asked[0].ends_with("/*.wav"));
    auto& file = static_cast<SGCStringProperty&>(property("File_2"));
    EXPECT_STREQ(file.text(), "kick.wav");
    EXPECT_TRUE(file.testAndClearChanged()) << "the processor loads it at its next block";
    EXPECT_EQ(form->FileButton(2).text(), "kick");
    EXPECT_EQ(c->currentPreset(), -1);

    // Setting the property alone does not change the caption; the button is only rebuilt when
    // propertyChanged reports it.
    file.setValue("gone.wav");
    form->propertyChanged(file, true);
    EXPECT_EQ(form->FileButton(2).text(), "gone !") << "rebuilt when refreshed";
}

TEST_F(DrumsEditor, GridCellsToggleTheRowsPatternAndReframeRotatesAllFive) {
    VTGateGrid& grid = form->Grid();
    ASSERT_EQ(grid.rows(), 5);
    ASSERT_EQ(grid.columns(), 32);
    EXPECT_EQ(grid.cellRect(0, 1).size(), QSize(11, 16));
    // Every row's pattern is cleared so the bits set by the clicks below are the only ones on.
    for (int r = 0; r < 5; ++r) setFromOutside(*form, "Gates_" + std::to_string(r), 0);

    // Each row is a 32-bit pattern with column c as bit c: row 0, column 0 gives 1, and row 3,
    // column 31 gives 0x80000000.
    Press(&grid, grid.cellRect(0, 0).center());
    Press(&grid, grid.cellRect(3, 31).center());
    EXPECT_EQ(gates(0), 1u);
    EXPECT_EQ(gates(3), 0x8000'0000u);
    EXPECT_TRUE(grid.isOn(3, 31));

    // ReframeLeft rotates every row one step down: 1 becomes 0x80000000 and 0x80000000 becomes
    // 0x40000000. Two ReframeRight calls then give 2 and 1.
    form->ReframeLeft();
    EXPECT_EQ(gates(0), 0x8000'0000u) << "bit 0 wraps to bit 31";
    EXPECT_EQ(gates(3), 0x4000'0000u);
    form->ReframeRight();
    form->ReframeRight();
    EXPECT_EQ(gates(0), 2u);
    EXPECT_EQ(gates(3), 1u) << "bit 31 wraps to bit 0";
}

TEST_F(DrumsEditor, KnobsAndSwitchesAreBoundToTheirRows) {
    // Qt button text reads "&&" as a literal "&" rather than a shortcut mark.
    EXPECT_EQ(form->Gate0And1CheckBox().text(), "Gate 1 && 2") << "shows as Gate 1 & 2";
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        const std::string k = std::to_string(r);
        setFromOutside(*form, "Volume_" + k, 0.3);
        EXPECT_DOUBLE_EQ(form->RowVolumeKnob(r).Value(), 0.3);
        // A click on a row's mute box sets that row's Mutes_ property to 1.
        QTest::mouseClick(&form->RowMuteCheckBox(r), Qt::LeftButton);
        EXPECT_EQ(valueOf("Mutes_" + k), 1.0);
    }
    QTest::mouseClick(&form->Gate0And1CheckBox(), Qt::LeftButton);
    EXPECT_EQ(valueOf("Gate0And1"), 1.0);
    setFromOutside(*form, "Volume", 0.9);
    EXPECT_DOUBLE_EQ(form->VolumeKnob().Value(), 0.9);
}

}  // namespace
}  // namespace vantrel::test
