// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>

#include "ExportDialogFixture.h"
#include "app/gui/TMainForm.h"

// The export dialog's format choices: what they write, that they are remembered in the settings
// and written there only when changed, and the clipping the status line reports.

namespace vantrel::test {
namespace {

using Result = VTWaveExport::Result;

// SF_INFO is zeroed because libsndfile expects the format field to be zero when a file is opened
// for reading.
struct Read {
    SF_INFO info{};
    std::vector<float> samples;
};

// On an open failure, returns zeroed info and no samples; otherwise reads every frame as
// interleaved floats, frames times channels.
Read readBack(const std::string& file) {
    Read r;
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &r.info);
    if (!sf) return r;
    r.samples.resize(std::size_t(r.info.frames) * std::size_t(r.info.channels));
    sf_readf_float(sf, r.samples.data(), r.info.frames);
    sf_close(sf);
    return r;
}

}  // namespace

// Exports with the default choices and checks that the settings group was never created.
TEST_F(ExportDialogTest, AnUntouchedFormatWritesNothingToTheSettings) {
    constantPatch(0.25f);
    files.push_back(path("plain.wav"));
    whenShown.push_back([](TExportAsWaveForm& d) {
        EXPECT_EQ(d.ContainerComboBox()->currentText(), "WAV");
        EXPECT_EQ(d.SampleComboBox()->currentText(), "16-bit");
        EXPECT_EQ(d.RateComboBox()->currentText(), "44100");
        EXPECT_EQ(d.DitherComboBox()->currentText(), "None");
        d.ExportButton()->click();
    });
    showExport();
    EXPECT_EQ(dialog().LastResult(), Result::Completed);
    EXPECT_FALSE(settings.keyExists(TExportAsWaveForm::kSettingsKey));
}

// One bar at 120 BPM is 2 s, 96000 frames at 48000 Hz; index 50000 falls inside the file, where
// the normalised float reads back about 0.25.
TEST_F(ExportDialogTest, ChosenFormatIsWrittenAndRemembered) {
    constantPatch(0.25f);
    const std::string file = path("pattern.flac");
    files.push_back(file);
    whenShown.push_back([](TExportAsWaveForm& d) {
        d.ContainerComboBox()->setCurrentText("FLAC");
        d.SampleComboBox()->setCurrentText("24-bit");
        d.RateComboBox()->setCurrentText("48000");
        d.ExportButton()->click();
    });
    showExport();
    ASSERT_EQ(dialog().LastResult(), Result::Completed);
    ASSERT_EQ(initialNames.size(), 1u);
    EXPECT_EQ(initialNames[0].substr(initialNames[0].size() - 5), ".flac")
        << "the chooser offers the chosen format's extension";
    const Read r = readBack(file);
    EXPECT_EQ(r.info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    EXPECT_EQ(r.info.samplerate, 48000);
    EXPECT_NEAR(double(r.info.frames), 96000.0, 1.0) << "one bar at 120 BPM";
    EXPECT_NEAR(r.samples[50000], 0.25f, 1e-4f);

    // The settings hold lower-case names and the rate as an integer.
    EXPECT_EQ(settings.readString(TExportAsWaveForm::kSettingsKey, "Format"), "flac");
    EXPECT_EQ(settings.readString(TExportAsWaveForm::kSettingsKey, "Bits"), "24");
    EXPECT_EQ(settings.readInteger(TExportAsWaveForm::kSettingsKey, "Rate"), 48000);
    EXPECT_EQ(settings.readString(TExportAsWaveForm::kSettingsKey, "Dither"), "none");

    // A dialog made afresh on the same settings shows the choice again.
    TExportAsWaveForm again;
    // The remembered choice appears once the store is set on a new dialog.
    again.SetSettingsStore(&settings);
    EXPECT_EQ(again.ContainerComboBox()->currentText(), "FLAC");
    EXPECT_EQ(again.SampleComboBox()->currentText(), "24-bit");
    EXPECT_EQ(again.RateComboBox()->currentText(), "48000");
}

// FLAC takes no float samples: the dialog does not offer the pair, and a name ending in .flac
// with float chosen is refused with the dialog back.
TEST_F(ExportDialogTest, FloatIsNeverWrittenAsFlac) {
    // Choosing float after FLAC switches the container back to WAV, so the .flac name no longer
    // matches the format; the export is refused, no file is written and the result stays empty.
    constantPatch(0.25f);
    files.push_back(path("float.flac"));
    whenShown.push_back([](TExportAsWaveForm& d) {
        d.ContainerComboBox()->setCurrentText("FLAC");
        d.SampleComboBox()->setCurrentText("32-bit float");
        EXPECT_EQ(d.ContainerComboBox()->currentText(), "WAV");
        d.ExportButton()->click();
    });
    showExport();
    EXPECT_FALSE(dialog().LastResult().has_value());
    EXPECT_FALSE(exists(path("float.flac")));
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].text,
              "FLAC holds 16 or 24 bits, not 32-bit float. Choose another file or format.");
}

TEST_F(ExportDialogTest, ClippingIsReportedInTheStatusLine) {
    // 1.5 clips all 88200 x 2 = 176,400 samples, and 20 log10(1.5) is about 3.52, shown as +3.5
    // dBFS.
    constantPatch(1.5f);
    const std::string file = path("loud.wav");
    files.push_back(file);
    whenShown.push_back([](TExportAsWaveForm& d) { d.ExportButton()->click(); });
    showExport();
    ASSERT_EQ(dialog().LastResult(), Result::Completed);
    EXPECT_EQ(dialog().LastSummary(), "Exported 1 bar (2.0 s) to " + file +
                                          "; clipped 176,400 samples, peak +3.5 dBFS");
    EXPECT_EQ(form->statusBar()->currentMessage().toStdString(), dialog().LastSummary());
}

}  // namespace vantrel::test
