// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/export/TExportAsWaveForm.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cctype>

#include "app/dialogs/export/TProgressForm.h"
#include "audio/VTIOContraptionPool.h"
#include "control/VTTransport.h"
#include "document/VTDocument.h"
#include "document/VTPatchFiles.h"
#include "export/VTExportLengths.h"
#include "platform/VTHelpViewer.h"
#include "platform/VTMessageBox.h"
#include "platform/VTSettingsStore.h"
#include "wave/VTSharedSoundFilePaths.h"

namespace {

// Unit labels beside the two length fields; ApplyMode picks one from settings_.inBars, and the
// SoundIn duration line shows only with seconds.
constexpr const char* kBars = "(bars)";
constexpr const char* kSeconds = "(seconds)";
// The rates offered, in order. ShowFormat appends a rate that is not in this list, such as 11025
// read from the store, so the combo can still show it.
constexpr std::uint32_t kRates[] = {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};

// Three decimals and the range are set before the value, so the value is clamped and rounded to
// what the field can hold.
QDoubleSpinBox* numberEdit(QWidget* parent, const char* name, double minimum, double maximum,
                           double value) {
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(name);
    // Lengths change by whole bars or seconds; the mode rule works to a thousandth.
    edit->setDecimals(3);
    edit->setRange(minimum, maximum);
    edit->setSingleStep(1.0);
    edit->setValue(value);
    return edit;
}

}  // namespace

// The progress window is made with the dialog's parent, not with this dialog, which accept() hides
// before the export runs.
TExportAsWaveForm::TExportAsWaveForm(QWidget* parent)
    : QDialog(parent), progress_(std::make_unique<TProgressForm>(parent)) {
    setObjectName("ExportAsWaveForm");
    setWindowTitle(kCaption);
    // The controls must exist before ApplyMode, which reads the length fields first and then
    // writes them back.
    BuildControls();
    ApplyMode(settings_.mode);
}

TExportAsWaveForm::~TExportAsWaveForm() = default;

void TExportAsWaveForm::BuildControls() {
    pattern_ = new QRadioButton("&Clock Syncronised Pattern", this);
    pattern_->setObjectName("PatternRadioButton");
    pattern_->setChecked(true);
    inputFile_ = new QRadioButton("&Processed SoundIn File", this);
    inputFile_->setObjectName("InputFileRadioButton");
    // Stays disabled until Prepare finds a SoundIn file to process.
    inputFile_->setEnabled(false);
    timed_ = new QRadioButton("&Timed Segment", this);
    timed_->setObjectName("TimedSegmentRadioButton");
    // Each click goes through ApplyMode, which converts the typed lengths to the new mode's unit
    // before showing them again.
    connect(pattern_, &QRadioButton::clicked, this, [this] { ApplyMode(VTExportMode::Pattern); });
    connect(inputFile_, &QRadioButton::clicked, this,
            [this] { ApplyMode(VTExportMode::SoundInFile); });
    connect(timed_, &QRadioButton::clicked, this,
            [this] { ApplyMode(VTExportMode::TimedSegment); });

    preRoll_ = numberEdit(this, "PreRollNumberEdit", VTExportSettings::kMinPreRoll,
                          VTExportSettings::kMaxPreRoll, settings_.preRoll);
    record_ = numberEdit(this, "RecordNumberEdit", VTExportSettings::kMinRecord,
                         VTExportSettings::kMaxRecord, settings_.record);
    preRollUnits_ = new QLabel(kBars, this);
    preRollUnits_->setObjectName("PreRollUnitsLabel");
    recordUnits_ = new QLabel(kBars, this);
    recordUnits_->setObjectName("RecordUnitsLabel");
    duration_ = new QLabel(this);
    duration_->setObjectName("SoundInDurationLabel");

    // Builds container_, sample_, rate_ and dither_; the grid below adds them, so this call must
    // come first.
    BuildFormatControls();

    export_ = new QPushButton("Export", this);
    export_->setObjectName("ExportButton");
    export_->setDefault(true);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("CancelButton");
    help_ = new QPushButton("&Help", this);
    help_->setObjectName("HelpButton");
    help_->setAutoDefault(false);
    // The fields are read before accept() so that, once exec() returns in Execute, settings_ holds
    // exactly what the dialog showed.
    connect(export_, &QPushButton::clicked, this, [this] {
        ReadFields();
        ReadFormat();
        accept();  // hides the dialog while the file is chosen and the export runs
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(help_, &QPushButton::clicked, this, [] { VTHelpViewer::show(kHelpTopic); });

    auto* modes = new QGroupBox(this);
    auto* modeLayout = new QVBoxLayout(modes);
    modeLayout->addWidget(pattern_);
    modeLayout->addWidget(inputFile_);
    modeLayout->addWidget(timed_);

    auto* lengths = new QGridLayout;
    lengths->addWidget(new QLabel("Pre-roll:", this), 0, 0);
    lengths->addWidget(preRoll_, 0, 1);
    lengths->addWidget(preRollUnits_, 0, 2);
    lengths->addWidget(new QLabel("Record:", this), 1, 0);
    lengths->addWidget(record_, 1, 1);
    lengths->addWidget(recordUnits_, 1, 2);
    lengths->addWidget(new QLabel("Format:", this), 2, 0);
    lengths->addWidget(container_, 2, 1);
    lengths->addWidget(new QLabel("Samples:", this), 3, 0);
    lengths->addWidget(sample_, 3, 1);
    lengths->addWidget(new QLabel("Rate:", this), 4, 0);
    lengths->addWidget(rate_, 4, 1);
    lengths->addWidget(new QLabel("(Hz)", this), 4, 2);
    lengths->addWidget(new QLabel("Dither:", this), 5, 0);
    lengths->addWidget(dither_, 5, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help_);
    buttons->addStretch();
    buttons->addWidget(export_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(modes);
    layout->addLayout(lengths);
    layout->addWidget(duration_);
    layout->addLayout(buttons);
}

void TExportAsWaveForm::BuildFormatControls() {
    // Makes one named combo box holding the given items in order.
    auto combo = [this](const char* name, std::initializer_list<const char*> items) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        for (const char* item : items) box->addItem(item);
        return box;
    };
    container_ = combo("ContainerComboBox", {"WAV", "FLAC", "AIFF"});
    sample_ = combo("SampleComboBox", {"16-bit", "24-bit", "32-bit float"});
    rate_ = combo("RateComboBox", {});
    for (std::uint32_t r : kRates) rate_->addItem(QString::number(r));
    dither_ = combo("DitherComboBox", {"None", "TPDF"});
    // FLAC holds no float samples.
    auto fit = [this] {
        const bool flac = container_->currentIndex() == 1;
        if (flac && sample_->currentIndex() == 2) sample_->setCurrentIndex(1);
        dither_->setEnabled(sample_->currentIndex() != 2);
    };
    connect(container_, &QComboBox::currentIndexChanged, this, fit);
    // Choosing float while FLAC is shown switches the container to WAV instead; that change fires
    // fit again, which then finds nothing left to correct.
    connect(sample_, &QComboBox::currentIndexChanged, this, [this, fit] {
        if (container_->currentIndex() == 1 && sample_->currentIndex() == 2)
            container_->setCurrentIndex(0);
        fit();
    });
    // Called after both connections, so the format shown at start also goes through the rule.
    ShowFormat();
}

void TExportAsWaveForm::ShowFormat() {
    const VTOutputFormat& f = settings_.format;
    // Combo item order is taken as the enums' order here and in ReadFormat; reordering the items
    // or the enums breaks the round trip.
    container_->setCurrentIndex(static_cast<int>(f.container));
    sample_->setCurrentIndex(static_cast<int>(f.sample));
    dither_->setCurrentIndex(static_cast<int>(f.dither));
    int at = rate_->findText(QString::number(f.rate));
    if (at < 0) {
        rate_->addItem(QString::number(f.rate));
        at = rate_->count() - 1;
    }
    rate_->setCurrentIndex(at);
}

// Each stored value falls back to the default when missing or not a known name; a null store
// leaves the current format as it is.
void TExportAsWaveForm::SetSettingsStore(VTSettingsStore* store) {
    store_ = store;
    if (!store_) return;
    VTOutputFormat f;
    if (auto c = store_->readString(kSettingsKey, "Format"))
        f.container = VTOutputFormat::containerNamed(*c).value_or(f.container);
    if (auto b = store_->readString(kSettingsKey, "Bits"))
        f.sample = VTOutputFormat::sampleNamed(*b).value_or(f.sample);
    if (auto d = store_->readString(kSettingsKey, "Dither"))
        f.dither = VTOutputFormat::ditherNamed(*d).value_or(f.dither);
    // An out-of-range stored rate is dropped, so the default rate is kept.
    if (auto r = store_->readInteger(kSettingsKey, "Rate"))
        if (*r >= std::int32_t(VTOutputFormat::kMinRate) &&
            *r <= std::int32_t(VTOutputFormat::kMaxRate))
            f.rate = static_cast<std::uint32_t>(*r);
    // A stored combination that cannot be written is not offered.
    if (f.problem().empty()) settings_.format = f;
    ShowFormat();
}

// Settings are written only when a value differs from the last format, and then all four keys are
// written together.
void TExportAsWaveForm::ReadFormat() {
    VTOutputFormat f;
    f.container = static_cast<VTOutputFormat::Container>(container_->currentIndex());
    f.sample = static_cast<VTOutputFormat::Sample>(sample_->currentIndex());
    f.dither = static_cast<VTOutputFormat::Dither>(dither_->currentIndex());
    // The rate comes from the shown text, which also covers a rate that ShowFormat appended.
    f.rate = rate_->currentText().toUInt();
    const VTOutputFormat& was = settings_.format;
    const bool changed = f.container != was.container || f.sample != was.sample ||
                         f.dither != was.dither || f.rate != was.rate;
    settings_.format = f;
    if (!changed || !store_) return;
    store_->createKey(kSettingsKey);
    store_->writeString(kSettingsKey, "Format", VTOutputFormat::containerName(f.container));
    store_->writeString(kSettingsKey, "Bits", VTOutputFormat::sampleName(f.sample));
    store_->writeInteger(kSettingsKey, "Rate", static_cast<std::int32_t>(f.rate));
    store_->writeString(kSettingsKey, "Dither", VTOutputFormat::ditherName(f.dither));
}

// Each pass prepares and shows the dialog again. It returns on Cancel or on no file; it loops back
// after a refused file, a format problem or an export refused for its length.
void TExportAsWaveForm::Execute(SGDynSigContext& context, VTIOContraptionPool& pool) {
    // Cleared first, so a caller reading LastSummary() after a cancelled run finds nothing from an
    // earlier export.
    lastResult_.reset();
    lastSummary_.clear();
    for (;;) {
        Prepare(context, pool);
        if (exec() != QDialog::Accepted) return;
        // An empty name ends the export the same way a dismissed chooser does.
        const std::optional<std::string> file = chooser_(parentWidget(), InitialFileName());
        if (!file || file->empty()) return;
        lastFile_ = *file;
        // Remembered before the refusal check, so the next chooser opens in the folder the user
        // went to.
        sharedSoundFilePaths().rememberOutputDirectory(*file);
        if (RefusedAsPatchFile(*file)) continue;

        // A name that says its format ("song.flac") is written in that format.
        VTExportSettings settings = settings_;
        if (auto container = VTOutputFormat::containerOfFile(*file))
            settings.format.container = *container;
        // The container from the name can make a combination the dialog's own rule keeps out, for
        // example float samples with a ".flac" name.
        if (const std::string problem = settings.format.problem(); !problem.empty()) {
            std::string text = problem;
            // problem is known to be non-empty here, so its first letter exists to be capitalised.
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
            text += ". Choose another file or format.";
            VTMessageBox::show(text, VTWaveExport::kSaveErrorCaption, VTMessageButtons::Ok,
                               VTMessageIcon::Stop);
            continue;
        }

        // A new exporter for each attempt; its frame, clip and peak counts belong to this run
        // only.
        VTWaveExport exporter(context, pool, freeSpace_);
        lastResult_ = exporter.run(settings, *file, *progress_);
        if (*lastResult_ == VTWaveExport::Result::Completed) {
            // The summary is made only on completion, with the clip text joined after "; " when
            // there is any.
            lastSummary_ = VTWaveExport::summary(settings, exporter.framesWritten(), *file);
            const std::string clipped =
                VTWaveExport::clipText(exporter.clippedSamples(), exporter.peak());
            if (!clipped.empty()) {
                lastSummary_ += "; ";
                lastSummary_ += clipped;
            }
        }
        // The refusals ask for another length: the user gets the dialog back to change it.
        if (*lastResult_ != VTWaveExport::Result::NotEnoughDiskSpace &&
            *lastResult_ != VTWaveExport::Result::TooLong &&
            *lastResult_ != VTWaveExport::Result::Empty)
            return;
    }
}

// A sample the patch plays, or the recorder's file, is never overwritten by the export: the
// user gets the dialog back to choose another file.
bool TExportAsWaveForm::RefusedAsPatchFile(const std::string& file) {
    // An empty refusal means the file may be written.
    std::string refusal = VTPatchFiles::refusalFor(file);
    if (refusal.empty()) return false;
    refusal[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(refusal[0])));
    VTMessageBox::show(refusal + ". Choose another file.", VTWaveExport::kSaveErrorCaption,
                       VTMessageButtons::Ok, VTMessageIcon::Stop);
    return true;
}

// Run before each showing, because the tempo, the SoundIn file and its duration can change between
// openings.
void TExportAsWaveForm::Prepare(SGDynSigContext& context, const VTIOContraptionPool& pool) {
    // The samples per tick ApplyMode uses to convert bars to seconds and back.
    spt_ = VTTransport(context).samplesPerTick();
    const bool fileMode = VTWaveExport::soundInFileAvailable(pool);
    inputFile_->setEnabled(fileMode);
    duration_->setText(QString::fromStdString(VTWaveExport::soundInDurationText(pool)));
    // The file mode kept from an earlier opening cannot run without its file; the lengths are
    // in seconds already, so the timed segment takes them over unchanged.
    VTExportMode mode = settings_.mode;
    // Lengths stay unchanged in this fallback because both modes count in seconds.
    if (mode == VTExportMode::SoundInFile && !fileMode) mode = VTExportMode::TimedSegment;
    ApplyMode(mode);
}

void TExportAsWaveForm::ApplyMode(VTExportMode mode) {
    // Reading first keeps values typed since the last write; the mode rule then works on them, and
    // WriteFields shows the result.
    ReadFields();
    VTExportLengths::applyModeRule(settings_, mode, spt_);
    WriteFields();
    const char* units = settings_.inBars ? kBars : kSeconds;
    preRollUnits_->setText(units);
    recordUnits_->setText(units);
    duration_->setVisible(!settings_.inBars);
    // Setting the check here also covers mode changes that came from Prepare or the constructor,
    // not from a click.
    QRadioButton* checked = mode == VTExportMode::Pattern       ? pattern_
                            : mode == VTExportMode::SoundInFile ? inputFile_
                                                                : timed_;
    checked->setChecked(true);
}

void TExportAsWaveForm::ReadFields() {
    settings_.preRoll = preRoll_->value();
    settings_.record = record_->value();
}

// The fields hold their range and three decimals; what they show is what is exported.
void TExportAsWaveForm::WriteFields() {
    preRoll_->setValue(settings_.preRoll);
    record_->setValue(settings_.record);
    ReadFields();
}

// A saved document proposes its own folder and title, or the last file when that file has the same
// title; an unsaved one proposes the last file, else "Untitled" in the remembered output folder.
std::string TExportAsWaveForm::InitialFileName() const {
    // The extension of the chosen format: ".wav", ".flac", ".aiff".
    std::string extension = ".";
    extension += VTOutputFormat::containerName(settings_.format.container);
    const VTDocument* document = VTDocument::Instance();
    if (document && document->GetPath()) {
        const std::string& title = document->GetTitle();
        // The file this document went to last time, wherever the user put it.
        if (!lastFile_.empty() && KDDocument::TitleOf(lastFile_) == title) return lastFile_;
        std::string name = VTDocument::FolderOf(*document->GetPath());
        name += "/";
        name += title;
        name += extension;
        return name;
    }
    if (!lastFile_.empty()) return lastFile_;
    std::string name = sharedSoundFilePaths().outputDialogDirectory();
    name += "/Untitled";
    name += extension;
    return name;
}
