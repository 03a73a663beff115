// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ExportDialogFixture.h"
#include "app/dialogs/export/VTBusyIndicator.h"
#include "app/dialogs/export/VTSegmentedProgressBar.h"
#include "audio/VTSoundIn.h"
#include "control/VTTransport.h"
#include "wave/VTSharedSoundFilePaths.h"
#include "wave/VTWaveOutFile.h"

namespace vantrel::test {
namespace {

using Result = VTWaveExport::Result;

// Gives label and button captions as std::string, so EXPECT_EQ can compare them with string
// literals and print both sides on failure.
std::string text(const QLabel* label) { return label->text().toStdString(); }
std::string text(const QAbstractButton* button) { return button->text().toStdString(); }

// Reads the index-th 16-bit sample after the 44-byte header; samples are interleaved, so in stereo
// index 1 is the right channel of the first frame and 2 * frames - 1 the right channel of the
// last.
std::int16_t sampleAt(const std::vector<char>& bytes, std::size_t index) {
    std::int16_t s;
    std::memcpy(&s, bytes.data() + 44 + 2 * index, 2);
    return s;
}
// Reads a 4-byte header field at a byte offset; in the canonical 44-byte WAV header, offset 40
// holds the byte size of the sample data.
std::uint32_t fieldAt(const std::vector<char>& bytes, std::size_t offset) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// One showing checks every caption, range and default, then Help and Cancel; a queued action that
// left the dialog open would be rejected by the fixture.
TEST_F(ExportDialogTest, ControlsShowTheirCaptionsRangesAndDefaults) {
    // Lives for the whole test, so the Help topic can still be checked after showExport has
    // returned.
    RecordingHelpViewer help;
    constantPatch(0.0f);
    whenShown.push_back([&](TExportAsWaveForm& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Export as Wave File...");
        EXPECT_EQ(text(d.PatternRadioButton()), "&Clock Syncronised Pattern");
        EXPECT_EQ(text(d.InputFileRadioButton()), "&Processed SoundIn File");
        EXPECT_EQ(text(d.TimedSegmentRadioButton()), "&Timed Segment");
        EXPECT_TRUE(d.PatternRadioButton()->isChecked());
        // Only SoundOut is in the patch, so there is no input file to export from.
        EXPECT_FALSE(d.InputFileRadioButton()->isEnabled()) << "no sound input";

        struct Field {
            QDoubleSpinBox* edit;
            const char* name;
            double minimum, maximum, value;
        };
        // Each row is a spin box with its expected name, range and default; SCOPED_TRACE marks
        // which row failed.
        for (const Field& f : {Field{d.PreRollNumberEdit(), "PreRollNumberEdit", 0, 1000, 0},
                               Field{d.RecordNumberEdit(), "RecordNumberEdit", 0.1, 10000, 1}}) {
            SCOPED_TRACE(f.name);
            EXPECT_EQ(f.edit->objectName().toStdString(), f.name);
            EXPECT_DOUBLE_EQ(f.edit->minimum(), f.minimum);
            EXPECT_DOUBLE_EQ(f.edit->maximum(), f.maximum);
            EXPECT_DOUBLE_EQ(f.edit->value(), f.value);
            EXPECT_DOUBLE_EQ(f.edit->singleStep(), 1.0);
        }
        EXPECT_EQ(text(d.PreRollUnitsLabel()), "(bars)");
        EXPECT_EQ(text(d.RecordUnitsLabel()), "(bars)");
        EXPECT_FALSE(d.SoundInDurationLabel()->isVisible());
        EXPECT_EQ(text(d.SoundInDurationLabel()), "");
        EXPECT_EQ(text(d.ExportButton()), "Export");
        EXPECT_TRUE(d.ExportButton()->isDefault());
        EXPECT_EQ(text(d.CancelButton()), "Cancel");
        EXPECT_EQ(text(d.HelpButton()), "&Help");
        // Clicking Help must not close the modal dialog; the Cancel after it does.
        d.HelpButton()->click();
        EXPECT_TRUE(d.isVisible()) << "help leaves the dialog open";
        d.CancelButton()->click();
    });
    showExport();
    EXPECT_EQ(showings, 1);
    // The click records exactly one topic.
    EXPECT_EQ(help.topics, std::vector<int>{2002});
    // The file chooser is reached only through Export, so a cancelled showing leaves no initial
    // name.
    EXPECT_TRUE(initialNames.empty()) << "Cancel asks for no file";
}

// At 120 BPM a bar is 88200 frames, two seconds. A recorded length gets one millisecond more
// in seconds; converting back truncates to a thousandth of a bar.
TEST_F(ExportDialogTest, ModeRuleConvertsTheLengthsBetweenBarsAndSeconds) {
    // Trace at 120 BPM: pre-roll 1 bar becomes 2.000 s, record 1 bar becomes 2.001 s; going back,
    // 2.001 / 2 = 1.0005 bars, times 1000 is 1000.5, truncated to 1000, giving 1.000.
    constantPatch(0.0f);
    doc().Transport().setTempo(120.0);
    whenShown.push_back([](TExportAsWaveForm& d) {
        d.PreRollNumberEdit()->setValue(1.0);
        d.RecordNumberEdit()->setValue(1.0);
        d.TimedSegmentRadioButton()->click();
        EXPECT_DOUBLE_EQ(d.PreRollNumberEdit()->value(), 2.000);
        EXPECT_DOUBLE_EQ(d.RecordNumberEdit()->value(), 2.001);
        EXPECT_EQ(text(d.PreRollUnitsLabel()), "(seconds)");
        EXPECT_EQ(text(d.RecordUnitsLabel()), "(seconds)");
        EXPECT_TRUE(d.SoundInDurationLabel()->isVisible());
        EXPECT_FALSE(d.Settings().inBars);

        // The checked radio button is clicked again; the units are already seconds, so the value
        // keeps its extra millisecond.
        d.TimedSegmentRadioButton()->click();  // the same unit: nothing converts again
        EXPECT_DOUBLE_EQ(d.RecordNumberEdit()->value(), 2.001);

        d.PatternRadioButton()->click();
        EXPECT_DOUBLE_EQ(d.PreRollNumberEdit()->value(), 1.0);
        EXPECT_DOUBLE_EQ(d.RecordNumberEdit()->value(), 1.0) << "trunc(1000.5) / 1000";
        EXPECT_EQ(text(d.RecordUnitsLabel()), "(bars)");
        EXPECT_FALSE(d.SoundInDurationLabel()->isVisible());

        // 3 s at two seconds per bar is exactly 1.5 bars; no millisecond is added going this way.
        d.TimedSegmentRadioButton()->click();
        d.RecordNumberEdit()->setValue(3.0);
        d.PatternRadioButton()->click();
        EXPECT_DOUBLE_EQ(d.RecordNumberEdit()->value(), 1.5);
        EXPECT_TRUE(d.Settings().inBars);
        d.CancelButton()->click();
    });
    showExport();
}

// Same rule at another tempo: one bar at 60 BPM is 4 s, which becomes 4.001.
TEST_F(ExportDialogTest, ModeRuleFollowsTheDocumentsTempo) {
    constantPatch(0.0f);
    doc().Transport().setTempo(60.0);  // a bar is four seconds
    whenShown.push_back([](TExportAsWaveForm& d) {
        d.TimedSegmentRadioButton()->click();
        EXPECT_DOUBLE_EQ(d.RecordNumberEdit()->value(), 4.001);
        d.CancelButton()->click();
    });
    showExport();
}

// The dialog object is kept between showings, so the second showing sees the mode and lengths left
// by the first, without any conversion.
TEST_F(ExportDialogTest, LengthsModeAndUnitsStayFromOneOpeningToTheNext) {
    constantPatch(0.0f);
    whenShown.push_back([](TExportAsWaveForm& d) {
        d.TimedSegmentRadioButton()->click();
        d.PreRollNumberEdit()->setValue(2.5);
        d.RecordNumberEdit()->setValue(7.25);
        d.CancelButton()->click();
    });
    whenShown.push_back([](TExportAsWaveForm& d) {
        EXPECT_TRUE(d.TimedSegmentRadioButton()->isChecked());
        EXPECT_DOUBLE_EQ(d.PreRollNumberEdit()->value(), 2.5);
        EXPECT_DOUBLE_EQ(d.RecordNumberEdit()->value(), 7.25);
        EXPECT_EQ(text(d.RecordUnitsLabel()), "(seconds)");
        EXPECT_TRUE(d.SoundInDurationLabel()->isVisible());
        d.CancelButton()->click();
    });
    showExport();
    showExport();
    // Both queued actions ran, one per showing.
    EXPECT_EQ(showings, 2);
}

// A sound input playing a good one-second file, wired to the main output.
class ExportSoundInTest : public ExportDialogTest {
protected:
    // Writes the input file first, then builds SoundOut and SoundIn with both input channels wired
    // to the output.
    void SetUp() override {
        ExportDialogTest::SetUp();
        {
            VTWaveOutFile writer(input, 44100, 2, true);
            ASSERT_TRUE(writer.isOpen());
            // 44100 stereo frames of 1000 make 88200 values, one second at 44100 Hz.
            std::vector<std::int16_t> frames(2 * 44100, 1000);
            writer.writeFrames(frames.data(), 44100);
        }
        ASSERT_NE(AddFromMenu("SoundOut"), nullptr);
        ASSERT_NE(AddFromMenu("SoundIn"), nullptr);
        VTIOContraptionPool& pool = VTIOContraptionPool::instance();
        in = pool.soundIn();
        SGDynSigContext& context = doc().Context();
        SGDynSigContext::Locked hold(context);
        context.connect(hold, in, 0, pool.soundOut(), 0);
        context.connect(hold, in, 1, pool.soundOut(), 1);
        // With useADC off, SoundIn plays the file instead of the device.
        in->useADC.setValue(false);
        in->inputFile.setValue(input.c_str());
        in->openInputFile();
    }
    // The base fixture's `dir` is built before this member, so path() already has a directory to
    // join.
    std::string input = path("input.wav");
    VTSoundIn* in = nullptr;
};

TEST_F(ExportSoundInTest, FileModeIsOfferedForAGoodFileWithItsDuration) {
    whenShown.push_back([](TExportAsWaveForm& d) {
        EXPECT_TRUE(d.InputFileRadioButton()->isEnabled());
        EXPECT_EQ(text(d.SoundInDurationLabel()), "SoundIn file duration is 1.00 seconds");
        // In bar mode the duration text is set but hidden; only the seconds modes show it.
        EXPECT_FALSE(d.SoundInDurationLabel()->isVisible()) << "hidden while counting bars";
        d.InputFileRadioButton()->click();
        EXPECT_TRUE(d.SoundInDurationLabel()->isVisible());
        EXPECT_EQ(text(d.RecordUnitsLabel()), "(seconds)");
        d.CancelButton()->click();
    });
    showExport();
    // The mode chosen before Cancel stays checked after the dialog has closed.
    EXPECT_TRUE(dialog().InputFileRadioButton()->isChecked());
}

// The file mode is kept only while it can run; otherwise its seconds go to the timed segment.
TEST_F(ExportSoundInTest, FileModeIsWithdrawnWhenTheInputTakesTheDevice) {
    // The first showing leaves file mode with 3 s; turning useADC on before the second takes the
    // file away, so the 3 s reappear in the timed segment unchanged, both being seconds.
    whenShown.push_back([](TExportAsWaveForm& d) {
        d.InputFileRadioButton()->click();
        d.RecordNumberEdit()->setValue(3.0);
        d.CancelButton()->click();
    });
    whenShown.push_back([](TExportAsWaveForm& d) {
        EXPECT_FALSE(d.InputFileRadioButton()->isEnabled());
        EXPECT_EQ(text(d.SoundInDurationLabel()), "");
        EXPECT_TRUE(d.TimedSegmentRadioButton()->isChecked());
        EXPECT_DOUBLE_EQ(d.RecordNumberEdit()->value(), 3.0);
        d.CancelButton()->click();
    });
    showExport();
    in->useADC.setValue(true);
    showExport();
}

// Exports one bar of a 0.25 constant and checks the progress texts, the file bytes and the
// remembered folder.
TEST_F(ExportDialogTest, ExportWritesWhatTheMainOutputSends) {
    constantPatch(0.25f);
    const std::string file = path("pattern.wav");
    files.push_back(file);
    std::vector<std::string> lines;
    bool animated = false;
    // Runs each time the export lets messages run, collecting each pair of progress lines and
    // whether the animation ran.
    duringExport = [&](TProgressForm& p) {
        lines.push_back(text(p.FirstLine()) + "|" + text(p.SecondLine()));
        animated = animated || p.Animation()->isRunning();
        EXPECT_EQ(p.windowTitle().toStdString(), "Exporting Wave File...");
    };
    // Taken before the export because the export moves the remembered output folder to the chosen
    // file's folder, as checked below.
    const std::string untitled = sharedSoundFilePaths().outputDialogDirectory() + "/Untitled.wav";
    whenShown.push_back([](TExportAsWaveForm& d) { d.ExportButton()->click(); });
    showExport();

    // The fixture's chooser records whether the dialog was visible when it was asked.
    EXPECT_FALSE(dialogVisibleInChooser) << "the dialog steps aside for the chooser";
    ASSERT_EQ(initialNames.size(), 1u);
    EXPECT_EQ(initialNames[0], untitled);
    EXPECT_EQ(dialog().LastResult(), Result::Completed);
    ASSERT_FALSE(lines.empty());
    // Pre-roll shows an empty second line; recording names the target file there.
    EXPECT_EQ(lines.front(), "Pre-rolling...|");
    EXPECT_EQ(lines.back(), "Exporting to:|" + file);
    EXPECT_TRUE(animated);
    EXPECT_FALSE(progress().Animation()->isRunning());
    // The animation has stopped and the bar is full once the export is done.
    EXPECT_FLOAT_EQ(progress().progress(), 1.0f);

    // One bar at 120 BPM: 88200 stereo frames of trunc(0.25 x 32767).
    const std::vector<char> bytes = bytesOf(file);
    // 88200 frames times 2 channels times 2 bytes, plus the 44-byte header; the data size field at
    // 40 must agree.
    ASSERT_EQ(bytes.size(), 44u + 88200u * 4u);
    EXPECT_EQ(fieldAt(bytes, 40), 88200u * 4u);
    // 0.25 x 32767 = 8191.75, truncated to 8191, in the first sample and in the right channel of
    // the last frame.
    EXPECT_EQ(sampleAt(bytes, 0), 8191);
    EXPECT_EQ(sampleAt(bytes, 2 * 88200 - 1), 8191);
    EXPECT_EQ(sharedSoundFilePaths().outputDialogDirectory(), dir.path().toStdString());
    // The progress window has gone; the status bar says what was written.
    EXPECT_EQ(dialog().LastSummary(), "Exported 1 bar (2.0 s) to " + file);
    EXPECT_EQ(form->statusBar()->currentMessage().toStdString(), dialog().LastSummary());

    // The next export starts at the file chosen last.
    whenShown.push_back([](TExportAsWaveForm& d) { d.ExportButton()->click(); });
    // No file is queued now, so the chooser answers nothing; the result of the earlier export is
    // cleared, and only the chooser's initial name carries over.
    showExport();
    ASSERT_EQ(initialNames.size(), 2u);
    EXPECT_EQ(initialNames[1], file);
    EXPECT_FALSE(dialog().LastResult().has_value());
}

// 0.1 s at 44100 Hz is 4410 frames; -0.5 x 32767 = -16383.5, truncated toward zero to -16383.
TEST_F(ExportDialogTest, SecondsModeWritesTheSecondsAsked) {
    constantPatch(-0.5f);
    const std::string file = path("timed.wav");
    files.push_back(file);
    whenShown.push_back([](TExportAsWaveForm& d) {
        d.TimedSegmentRadioButton()->click();
        d.PreRollNumberEdit()->setValue(0.0);
        d.RecordNumberEdit()->setValue(0.1);
        d.ExportButton()->click();
    });
    showExport();
    const std::vector<char> bytes = bytesOf(file);
    ASSERT_EQ(bytes.size(), 44u + 4410u * 4u);
    EXPECT_EQ(sampleAt(bytes, 1), -16383);
    // In seconds mode the summary gives only seconds, with no bar count.
    EXPECT_EQ(dialog().LastSummary(), "Exported 0.1 s to " + file) << "seconds, not bars";
}

// Answers in order: cancel, take.wav, song.wav, cancel. The start stays song.wav beside the
// document until a file with the document's name is chosen, and a cancelled chooser leaves the
// last status message in place.
TEST_F(ExportDialogTest, TheFileChooserStartsBesideTheDocumentWithItsName) {
    const std::string song = path("song.vtx");
    {
        // The temporary stream is flushed and closed at the end of the statement, before OpenPath
        // reads the file.
        std::ofstream(song, std::ios::binary)
            << ".vtx 0.6\ncontraptions:\nconnections:\ncontrollers:\nend\n";
    }
    ASSERT_TRUE(doc().OpenPath(song));
    constantPatch(0.25f);
    // The chosen folder must exist for the export into it to complete.
    std::filesystem::create_directories(path("mixes"));
    files = {std::nullopt, path("mixes/take.wav"), path("mixes/song.wav"), std::nullopt};
    for (int i = 0; i < 4; ++i) {
        whenShown.push_back([](TExportAsWaveForm& d) { d.ExportButton()->click(); });
        showExport();
    }
    ASSERT_EQ(initialNames.size(), 4u);
    EXPECT_EQ(initialNames[0], path("song.wav"));
    EXPECT_EQ(initialNames[1], path("song.wav"));
    EXPECT_EQ(initialNames[2], path("song.wav")) << "a file of another name is not this one's";
    EXPECT_EQ(initialNames[3], path("mixes/song.wav")) << "where this document went last";
    EXPECT_EQ(form->statusBar()->currentMessage().toStdString(),
              "Exported 1 bar (2.0 s) to " + path("mixes/song.wav"));
}

// The recorder's file (or a sample the patch plays) is never written over: the dialog says
// which contraption uses it and comes back for another file.
TEST_F(ExportDialogTest, AFileOfThePatchIsRefusedAndBringsTheDialogBack) {
    // SoundOut is given a recording file, which the export must refuse as a target.
    constantPatch(0.25f);
    const std::string take = path("take.wav");
    VTSoundOut* out = VTIOContraptionPool::instance().soundOut();
    out->outputFile.setValue(take.c_str());
    out->openOutputFile();
    // The recorder is idle, so the file is left unchanged by recording; a later change in its
    // bytes could only come from the export.
    ASSERT_EQ(out->recorderState.value(), VTSoundOut::kIdle);
    const std::vector<char> before = bytesOf(take);
    const std::string other = path("mix.wav");
    files = {take, other};
    // Two Export answers: the first gets the recorder's file and is refused, the second, after the
    // dialog comes back, gets mix.wav.
    for (int i = 0; i < 2; ++i)
        whenShown.push_back([](TExportAsWaveForm& d) { d.ExportButton()->click(); });
    showExport();

    EXPECT_EQ(showings, 2);
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].caption, "Vantrel");
    EXPECT_EQ(box.messages[0].text, "The output file \"" + take +
                                        "\" is a file of the patch: SoundOut records into \"" +
                                        take + "\". Choose another file.");
    EXPECT_EQ(box.messages[0].icon, VTMessageIcon::Stop);
    EXPECT_EQ(bytesOf(take), before);
    // The result is from the second attempt, which wrote the other file.
    EXPECT_EQ(dialog().LastResult(), Result::Completed);
    EXPECT_EQ(bytesOf(other).size(), 44u + 88200u * 4u);
}

TEST_F(ExportDialogTest, CancelInTheFileChooserClosesTheDialog) {
    constantPatch(0.25f);
    files.push_back(std::nullopt);
    whenShown.push_back([](TExportAsWaveForm& d) { d.ExportButton()->click(); });
    showExport();
    EXPECT_EQ(showings, 1) << "not shown again";
    EXPECT_EQ(initialNames.size(), 1u);
    EXPECT_FALSE(dialog().LastResult().has_value());
    EXPECT_TRUE(box.messages.empty());
}

// Long enough for several chunks, so the export lets messages run while it records.
TEST_F(ExportDialogTest, CancelFromTheProgressWindowLeavesNoFile) {
    // Each case cancels in one phase; 10 s pre-roll and 20 s recording give several chunks in each
    // phase.
    struct Case {
        const char* when;
        bool duringRecording;
    };
    constantPatch(0.25f);
    for (const Case& c : {Case{"pre-roll", false}, Case{"recording", true}}) {
        SCOPED_TRACE(c.when);
        const std::string file = path(std::string(c.when) + ".wav");
        files.push_back(file);
        // The sound goes to a file of its own beside the chosen one until it is complete.
        auto writing = [&] {
            std::string prefix = ".";
            prefix += c.when;
            prefix += ".wav.save-";
            for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString()))
                if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
            return false;
        };
        bool fileWhileRecording = false;
        duringExport = [&](TProgressForm& p) {
            const bool recording = text(p.FirstLine()) == "Exporting to:";
            // Waits for the phase under test and for some progress, so that the cancel falls
            // inside that phase.
            if (recording != c.duringRecording || p.progress() == 0.0f) return;
            // During pre-roll no sound file is expected yet; during recording the side file must
            // be there.
            fileWhileRecording = writing();
            p.CancelButton()->click();
            EXPECT_TRUE(p.isVisible()) << "the export closes the window, not the button";
            // Cleared so that the cancel is sent only once per case.
            duringExport = nullptr;
        };
        whenShown.push_back([](TExportAsWaveForm& d) {
            d.TimedSegmentRadioButton()->click();
            d.PreRollNumberEdit()->setValue(10.0);
            d.RecordNumberEdit()->setValue(20.0);
            d.ExportButton()->click();
        });
        showExport();
        EXPECT_EQ(dialog().LastResult(), Result::Cancelled);
        EXPECT_EQ(fileWhileRecording, c.duringRecording);
        // After the cancel neither the target nor the side file remains.
        EXPECT_FALSE(exists(file));
        EXPECT_FALSE(writing());
        if (c.duringRecording) {
            EXPECT_EQ(text(progress().FirstLine()), "Cancelling...");
        }
    }
}

// Closing the window acts as the Cancel button: it sets the request, and the export itself hides
// the window.
TEST_F(ExportDialogTest, ClosingTheProgressWindowCancelsAndItStaysOpen) {
    constantPatch(0.25f);
    const std::string file = path("closed.wav");
    files.push_back(file);
    duringExport = [&](TProgressForm& p) {
        if (p.progress() == 0.0f) return;
        p.close();
        EXPECT_TRUE(p.isVisible());
        EXPECT_TRUE(p.cancelRequested());
        duringExport = nullptr;
    };
    whenShown.push_back([](TExportAsWaveForm& d) {
        d.TimedSegmentRadioButton()->click();
        d.PreRollNumberEdit()->setValue(0.0);
        d.RecordNumberEdit()->setValue(20.0);
        d.ExportButton()->click();
    });
    showExport();
    EXPECT_EQ(dialog().LastResult(), Result::Cancelled);
    EXPECT_FALSE(exists(file));
}

// The query is asked once, with the chosen path, and answers one byte short of what a one-bar
// export needs; the dialog must come back with its settings unchanged.
TEST_F(ExportDialogTest, NotEnoughDiskSpaceBringsTheDialogBackAsItWas) {
    constantPatch(0.25f);
    const std::string file = path("full.wav");
    files.push_back(file);
    std::vector<std::string> asked;
    dialog().SetFreeSpaceQuery([&](const std::string& f) -> std::optional<std::uint64_t> {
        asked.push_back(f);
        // By this count a bar at 120 BPM needs 2048 bytes more than its 352800 bytes of samples.
        return 88200u * 4u + 2047u;  // one byte short of a bar at 120 BPM
    });
    whenShown.push_back([](TExportAsWaveForm& d) {
        d.RecordNumberEdit()->setValue(1.0);
        d.ExportButton()->click();
    });
    whenShown.push_back([](TExportAsWaveForm& d) {
        EXPECT_TRUE(d.PatternRadioButton()->isChecked());
        EXPECT_DOUBLE_EQ(d.RecordNumberEdit()->value(), 1.0);
        EXPECT_EQ(text(d.RecordUnitsLabel()), "(bars)");
        d.CancelButton()->click();
    });
    showExport();

    EXPECT_EQ(showings, 2);
    EXPECT_EQ(asked, std::vector<std::string>{file});
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].caption, "Not enough disk space");
    EXPECT_EQ(box.messages[0].text,
              "There is not enough space on the specified drive to export\rthe file. Reduce the "
              "export duration or select another drive.");
    EXPECT_EQ(box.messages[0].icon, VTMessageIcon::Stop);
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(dialog().LastResult(), Result::NotEnoughDiskSpace);
}

// At 1e9 BPM one bar is 88200 x 120 / 1e9, about 0.01 frames, so there is no frame to write; the
// second showing gets the empty queue and is cancelled.
TEST_F(ExportDialogTest, ExportOfNoFrameIsRefusedAndBringsTheDialogBack) {
    constantPatch(0.25f);
    // A bar at a billion beats per minute is shorter than a sample.
    ASSERT_TRUE(VTTransport(doc().Context()).setTempo(1.0e9));
    const std::string file = path("empty.wav");
    files.push_back(file);
    whenShown.push_back([](TExportAsWaveForm& d) {
        d.PatternRadioButton()->click();
        d.RecordNumberEdit()->setValue(1.0);
        d.ExportButton()->click();
    });
    showExport();

    EXPECT_EQ(showings, 2);
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].text, VTWaveExport::kEmptyText);
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(dialog().LastResult(), Result::Empty);
}

// The first round starts audio and the second leaves it stopped; in both, audio is off from before
// the dialog shows until the export ends, then returns to how it was.
TEST_F(ExportDialogTest, LiveAudioStopsForTheExportAndComesBack) {
    constantPatch(0.25f);
    const std::string file = path("live.wav");
    for (bool running : {true, false}) {
        SCOPED_TRACE(running);
        if (running) {
            ASSERT_TRUE(engine->StartAudio());
            ASSERT_TRUE(engine->WaveStream().Running());
        }
        files.push_back(file);
        bool audioDuringExport = false;
        duringExport = [&](TProgressForm&) {
            audioDuringExport = audioDuringExport || engine->IsAudioRunning();
        };
        whenShown.push_back([&](TExportAsWaveForm& d) {
            EXPECT_FALSE(engine->IsAudioRunning()) << "stopped before the dialog shows";
            EXPECT_FALSE(engine->WaveStream().Running());
            d.ExportButton()->click();
        });
        showExport();
        EXPECT_FALSE(audioInChooser);
        EXPECT_FALSE(audioDuringExport);
        EXPECT_EQ(dialog().LastResult(), Result::Completed);
        EXPECT_EQ(engine->IsAudioRunning(), running);
        EXPECT_EQ(engine->WaveStream().Running(), running);
        // Stopping here leaves the second round with audio stopped.
        if (running) engine->StopAudio();
    }
}

// The cases fit width / 8 cells (100 and 103 give 12, 80 gives 10, 7 gives none), a count rounded
// up (0.51 x 12 = 6.12 gives 7, 0.05 x 10 gives 1) and capped at the total (2.0 over 10 cells
// gives 10).
TEST(ExportProgressBar, CellsFilledForAWidthAndAProgress) {
    struct Case {
        int width;
        float progress;
        int cells;
    };
    for (const Case& c : {Case{100, 0.0f, 0}, Case{100, 0.5f, 6}, Case{100, 0.51f, 7},
                          Case{100, 1.0f, 12}, Case{103, 1.0f, 12}, Case{7, 1.0f, 0},
                          Case{80, 0.1f, 1}, Case{80, 0.05f, 1}, Case{80, 2.0f, 10}}) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.progress));
        EXPECT_EQ(VTSegmentedProgressBar::filledCells(c.width, c.progress), c.cells);
    }
    // Cell 2 starts at 1 + 8 x 2 = 17, is 6 pixels wide, and spans rows 1 to 16 of an 18-pixel
    // height.
    EXPECT_EQ(VTSegmentedProgressBar::cellRect(2, 18), QRect(17, 1, 6, 16));
}

TEST(ExportProgressBar, DrawsCellsWithGapsInTheHighlightColour) {
    VTSegmentedProgressBar bar;
    bar.resize(100, 18);
    bar.setProgress(0.5f);  // six of twelve cells
    // Grabs the widget's rendering into an image, so that pixels can be compared with the
    // palette's highlight colour.
    const QImage image = bar.grab().toImage();
    const QRgb fill = bar.palette().color(QPalette::Highlight).rgb();
    auto at = [&](int x, int y) { return image.pixel(x, y) == fill; };
    for (int cell = 0; cell < 12; ++cell) {
        SCOPED_TRACE(cell);
        // The first and last pixel columns of each cell, on its top and bottom rows, are filled
        // only for the first six cells.
        EXPECT_EQ(at(1 + 8 * cell, 1), cell < 6);
        EXPECT_EQ(at(6 + 8 * cell, 16), cell < 6);
    }
    EXPECT_FALSE(at(0, 5)) << "gap before the first cell";
    EXPECT_FALSE(at(7, 5)) << "gap after the first cell";
    EXPECT_FALSE(at(3, 0)) << "a clear top row";
    EXPECT_FALSE(at(3, 17)) << "a clear bottom row";
}

}  // namespace
}  // namespace vantrel::test
