// SPDX-License-Identifier: GPL-3.0-or-later
// The sound input's and sound output's editors: file playback in place of the device input,
// and the recorder on the main output.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <vector>

#include "EditorFixture.h"
#include "audio/VTSoundIn.h"
#include "audio/VTSoundOut.h"
#include "editors/VTSoundFileChooser.h"
#include "editors/io/TSoundInForm.h"
#include "editors/io/TSoundOutForm.h"
#include "editors/io/VTDeviceUse.h"
#include "wave/VTWaveOutFile.h"

namespace vantrel::test {
namespace {

// A scratch folder, the file dialog answered with `answer`, and the device-use notices counted.
class DeviceEditor : public KindFormTest {
protected:
    // The file dialog is replaced by one that records its starting path and returns `answer`, and
    // each device-use notice adds one to `deviceUseChanges`.
    void SetUp() override {
        KindFormTest::SetUp();
        VTSoundFileChooser::setDialog([this](QWidget*, const std::string& initial) {
            asked.push_back(initial);
            return answer;
        });
        VTDeviceUse::setListener([this] { ++deviceUseChanges; });
    }
    void TearDown() override {
        // The pane's editors are cleared while the hooks are still installed, and only then are
        // the hooks, which capture `this`, removed.
        preview->clear();
        VTDeviceUse::setListener(nullptr);
        VTSoundFileChooser::setDialog(nullptr);
        KindFormTest::TearDown();
    }
    // Half a second of 16-bit stereo at 44100 Hz.
    std::string writeTone(const char* name) {
        const std::string path = (dir / name).string();
        VTWaveOutFile file(path, 44100, 2, true);
        // Two interleaved channels of 22050 frames each make 44100 values, all set to 1000; at
        // 44100 Hz the file lasts 0.5 s.
        std::vector<std::int16_t> samples(2 * 22050, 1000);
        file.writeFrames(samples.data(), 22050);
        file.updateHeader();
        return path;
    }

    // `dir` is a reference into `folder`, so `folder` must be declared and built first.
    ScratchSoundFolder folder{"devices"};
    const std::filesystem::path& dir = folder.path();
    // Each test sets this before clicking Open; the dialog hands it back to the form.
    std::optional<std::string> answer;
    std::vector<std::string> asked;
    int deviceUseChanges = 0;
};

TEST_F(DeviceEditor, SoundInSwitchesToAFileAndPlaysIt) {
    auto& form = open<TSoundInForm>("SoundIn");
    auto& in = static_cast<VTSoundIn&>(c->processor());
    EXPECT_FALSE(form.UseInputFileCheckBox().isChecked()) << "the device input at first";
    EXPECT_FALSE(form.OpenButton().isEnabled());

    // Ticking "use input file" clears UseADC and gives one device-use notice. It also enables
    // Open, but Play stays disabled until a file is chosen.
    QTest::mouseClick(&form.UseInputFileCheckBox(), Qt::LeftButton);
    EXPECT_FALSE(in.useADC.value()) << "the box means the opposite of UseADC";
    EXPECT_EQ(deviceUseChanges, 1) << "the engine no longer needs the device input";
    EXPECT_TRUE(form.OpenButton().isEnabled());
    EXPECT_FALSE(form.PlayButton().isEnabled()) << "no file yet";

    answer = writeTone("tone.wav");
    QTest::mouseClick(&form.OpenButton(), Qt::LeftButton);
    // The processor keeps the full path that was chosen. The label shows the duration in seconds
    // and the file's name only.
    EXPECT_STREQ(in.inputFile.text(), answer->c_str()) << "the full path, kept as it is";
    EXPECT_TRUE(in.fileIsGood.value());
    EXPECT_EQ(form.FileLabel().text(), "duration: 0.5 tone.wav");
    EXPECT_TRUE(form.PlayButton().isEnabled());

    QTest::mouseClick(&form.PlayButton(), Qt::LeftButton);
    EXPECT_TRUE(in.active.value());
    EXPECT_TRUE(form.showsPause());
    EXPECT_TRUE(form.Timer().isActive());
    // The track bar spans 0..10000 over the file's length: 125 ms of 500 ms is a quarter, so the
    // next timer tick sets it to 2500.
    in.location.setValue(125.0);
    form.TimerTick();
    EXPECT_EQ(form.TrackBar().value(), 2500);

    // Unticking the box goes back to the device input: playback stops, Play is disabled and a
    // second device-use notice is given.
    QTest::mouseClick(&form.UseInputFileCheckBox(), Qt::LeftButton);
    EXPECT_FALSE(in.active.value()) << "back to the device: playback stops";
    EXPECT_FALSE(form.showsPause());
    EXPECT_EQ(deviceUseChanges, 2);
    EXPECT_FALSE(form.PlayButton().isEnabled());
}

TEST_F(DeviceEditor, SoundInTimerDelayAndTrackBar) {
    auto& form = open<TSoundInForm>("SoundIn");
    auto& in = static_cast<VTSoundIn&>(c->processor());
    // A UseADC of 0 coming from a document ticks the box without a click.
    setFromOutside(form, "UseADC", 0.0);  // a document chose the file
    EXPECT_TRUE(form.UseInputFileCheckBox().isChecked());
    answer = writeTone("tone.wav");
    form.OpenClick();
    form.PlayClick();
    // With playback no longer active, the next tick turns the button back from Pause and stops the
    // timer.
    in.active.setValue(false);  // the file ended
    form.TimerTick();
    EXPECT_FALSE(form.showsPause());
    EXPECT_FALSE(form.Timer().isActive());

    // Moving the track bar maps back the other way: 5000 of 10000 is half of 500 ms, which is 250.
    emit form.TrackBar().sliderMoved(5000);
    EXPECT_DOUBLE_EQ(in.location.value(), 250.0) << "half of the 500 ms";

    // LoopDelay is stored in milliseconds and shown in seconds. Typing 12 stores 12000, and the
    // field allows up to 600 s.
    setFromOutside(form, "LoopDelay", 1500.0);
    EXPECT_DOUBLE_EQ(form.DelayEdit().Value(), 1.5) << "shown in seconds";
    // Ctrl+A selects the field's text so the typed digits replace it.
    form.DelayEdit().KeyDown({KDKey::Character, U'a', ssCtrl});
    form.DelayEdit().TypeText("12");
    EXPECT_DOUBLE_EQ(in.loopDelay.value(), 12000.0);
    EXPECT_DOUBLE_EQ(form.DelayEdit().Max(), 600.0);

    QTest::mouseClick(&form.LoopCheckBox(), Qt::LeftButton);
    QTest::mouseClick(&form.AutoRewindCheckBox(), Qt::LeftButton);
    EXPECT_TRUE(in.loop.value());
    EXPECT_TRUE(in.autoRewind.value());
}

TEST_F(DeviceEditor, SoundOutControlsFollowTheRecordersState) {
    auto& form = open<TSoundOutForm>("SoundOut");
    auto& out = static_cast<VTSoundOut&>(c->processor());
    struct Row {
        int state;
        bool play, record, recordMode, punchMode;
        const char* recordShows;
        const char* playShows;
    };
    // A file is chosen first so that only the recorder state decides which controls are enabled.
    answer = (dir / "take.wav").string();
    form.OpenClick();
    ASSERT_EQ(out.recorderState.value(), 0);
    // State -1 disables every control and 0 enables all four. States 1 and 2 keep Record (shown as
    // STOP or REC_PAUSED) and Punch mode, and state 3 keeps Play (shown as STOP) and Punch mode.
    for (const Row& r : {Row{-1, false, false, false, false, "RECORD", "PLAY"},
                         Row{0, true, true, true, true, "RECORD", "PLAY"},
                         Row{1, false, true, false, true, "STOP", "PLAY"},
                         Row{2, false, true, false, true, "REC_PAUSED", "PLAY"},
                         Row{3, true, false, false, true, "RECORD", "STOP"}}) {
        SCOPED_TRACE(r.state);
        out.recorderState.setValue(r.state);
        // The state is changed on the processor directly, so the form must be refreshed before its
        // buttons are read.
        form.refreshAll(true);
        EXPECT_EQ(form.PlayButton().isEnabled(), r.play);
        EXPECT_EQ(form.RecordButton().isEnabled(), r.record);
        EXPECT_EQ(form.RecordModeList().isEnabled(), r.recordMode);
        EXPECT_EQ(form.PunchModeList().isEnabled(), r.punchMode);
        EXPECT_EQ(form.recordShows(), r.recordShows);
        EXPECT_EQ(form.playShows(), r.playShows);
    }
}

TEST_F(DeviceEditor, SoundOutRecordsAndPlaysBackOnTheButtons) {
    auto& form = open<TSoundOutForm>("SoundOut");
    auto& out = static_cast<VTSoundOut&>(c->processor());
    EXPECT_FALSE(form.RecordButton().isEnabled()) << "no file";
    answer = (dir / "take.wav").string();
    QTest::mouseClick(&form.OpenButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    // The dialog starts at "Untitled.wav" when no file is set yet.
    EXPECT_TRUE(asked[0].ends_with("/Untitled.wav"));
    EXPECT_EQ(form.FileLabel().text(), "take.wav");
    EXPECT_EQ(form.DurationLabel().text(), "0.00 (sec)");

    // Record asks for action 2. The form then shows STOP, disables Play and starts the timer to
    // follow the recorder.
    form.RecordClick();
    EXPECT_EQ(out.action.value(), 2);
    EXPECT_EQ(form.recordShows(), "STOP");
    EXPECT_FALSE(form.PlayButton().isEnabled());
    EXPECT_TRUE(form.Timer().isActive());
    out.recorderState.setValue(1);  // the audio thread took it up
    form.RecordClick();
    EXPECT_EQ(out.action.value(), 0) << "a second press stops the take";
    // Once the recorder is back in state 0, a tick shows RECORD again and stops the timer.
    out.recorderState.setValue(0);
    form.TimerTick();
    EXPECT_EQ(form.recordShows(), "RECORD");
    EXPECT_FALSE(form.Timer().isActive());

    // In punch mode 1 a take waits: Record shows REC_PAUSED until the recorder reports state 1.
    QMetaObject::invokeMethod(&form.PunchModeList(), "activated", Q_ARG(int, 1));
    EXPECT_EQ(out.punchMode.value(), 1);
    form.RecordClick();
    EXPECT_EQ(form.recordShows(), "REC_PAUSED") << "waiting for the sound input";
    out.recorderState.setValue(1);
    form.TimerTick();
    EXPECT_EQ(form.recordShows(), "STOP") << "the sound input started";
    // The recorder is reset to idle by hand so that Play is available.
    out.action.setValue(0);
    out.recorderState.setValue(0);
    form.TimerTick();

    // Play asks for action 1 and disables Record. Pressing it again in state 3 sends action 0 and
    // enables Record again.
    form.PlayClick();
    EXPECT_EQ(out.action.value(), 1);
    EXPECT_EQ(form.playShows(), "STOP");
    EXPECT_FALSE(form.RecordButton().isEnabled());
    out.recorderState.setValue(3);
    form.PlayClick();
    EXPECT_EQ(out.action.value(), 0);
    EXPECT_EQ(form.playShows(), "PLAY");
    EXPECT_TRUE(form.RecordButton().isEnabled());
}

TEST_F(DeviceEditor, SoundOutTimedRecordingLength) {
    auto& form = open<TSoundOutForm>("SoundOut");
    auto& out = static_cast<VTSoundOut&>(c->processor());
    // The length field only counts as enabled in punch mode 2, the timed mode chosen next.
    EXPECT_FALSE(form.DurationEdit().Enabled() && form.PunchModeList().currentIndex() != 2);
    QMetaObject::invokeMethod(&form.PunchModeList(), "activated", Q_ARG(int, 2));
    EXPECT_EQ(out.punchMode.value(), 2);
    form.DurationEdit().KeyDown({KDKey::Character, U'a', ssCtrl});
    form.DurationEdit().TypeText("12.7");
    // 12.7 is stored as 12, so only whole seconds are kept.
    EXPECT_EQ(out.recordDuration.value(), 12) << "whole seconds";
    // durationText takes milliseconds: 1234.5 ms becomes 1.23 s and 2000 ms becomes 2.00 s.
    EXPECT_EQ(TSoundOutForm::durationText(1234.5), "1.23 (sec)");
    EXPECT_EQ(TSoundOutForm::durationText(2000), "2.00 (sec)");
}

}  // namespace
}  // namespace vantrel::test
