// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI input's editor: the device and the channel it plays.
#include <QComboBox>
#include <QLabel>

#include "EditorFixture.h"
#include "control/VTMidiIn.h"
#include "control/VTNoteInputs.h"
#include "editors/io/TMidiInForm.h"
#include "platform/midi/KDSimulatedMidiDriver.h"

namespace vantrel::test {
namespace {

class MidiInEditor : public KindFormTest {
protected:
    void SetUp() override {
        KindFormTest::SetUp();
        VTNoteInputs::instance().setDriver(&driver);
    }
    void TearDown() override {
        preview->clear();
        VTNoteInputs::instance().setDriver(nullptr);
        KindFormTest::TearDown();
    }
    KDSimulatedMidiDriver driver{{"Keys", "Pads"}};
};

TEST_F(MidiInEditor, ChoosesTheDeviceAndTheChannel) {
    auto& form = open<TMidiInForm>("MidiIn");
    auto& midiIn = static_cast<VTMidiIn&>(c->processor());
    QComboBox& devices = form.DeviceList();
    ASSERT_EQ(devices.count(), 3);
    EXPECT_EQ(devices.itemText(0), TMidiInForm::kNoDevice);
    EXPECT_EQ(devices.currentIndex(), 0);

    form.DeviceChosen(2);
    EXPECT_STREQ(midiIn.device.text(), "Pads");
    EXPECT_TRUE(midiIn.isDeviceOpen());
    EXPECT_EQ(driver.openPorts("Pads"), 1);
    EXPECT_TRUE(form.StatusLabel().text().isEmpty());

    form.ChannelChosen(10);
    EXPECT_EQ(midiIn.channel.value(), 10);
    form.DeviceChosen(0);
    EXPECT_EQ(midiIn.device.text(), nullptr);
    EXPECT_EQ(driver.openPorts("Pads"), 0);
}

// A document may name a device this machine does not have: the window keeps the name, says
// that nothing is played, and the name is saved again.
TEST_F(MidiInEditor, ADeviceThatIsNotThereIsKeptAndSaid) {
    auto& form = open<TMidiInForm>("MidiIn");
    auto& midiIn = static_cast<VTMidiIn&>(c->processor());
    EXPECT_FALSE(midiIn.chooseDevice("Gone"));
    form.fillDevices();
    form.refreshFromContraption();
    ASSERT_EQ(form.DeviceList().count(), 4);
    EXPECT_EQ(form.DeviceList().currentText(), "Gone");
    EXPECT_EQ(form.StatusLabel().text(), TMidiInForm::kNotFound);
    EXPECT_STREQ(midiIn.device.text(), "Gone");
}

}  // namespace
}  // namespace vantrel::test
