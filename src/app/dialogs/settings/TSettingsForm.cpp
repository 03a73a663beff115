// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/settings/TSettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>
#include <string>
#include <vector>

#include "app/dialogs/settings/TDeviceGrid.h"
#include "app/dialogs/settings/TDevicePage.h"
#include "app/dialogs/settings/TDirectorySelectionForm.h"
#include "audio/VTRealTimeEngine.h"
#include "platform/VTHelpViewer.h"
#include "platform/VTMessageBox.h"
#include "signal/SGWorkerPool.h"
#include "wave/VTSharedSoundFilePaths.h"

namespace {

// Caption and text of the warning shown when CorrectInputSize overrides the input size.
constexpr const char* kInvalidInputCaption = "Invalid Audio Input Buffer Size";
constexpr const char* kInvalidInputText =
    "You have selected an invalid Audio Input buffer size.\n"
    "The Audio Input buffer size must be greater than or equal to the Audio Output buffer size.\n"
    "The Audio Input buffer size has been reset to the Audio Output buffer size.";
// Five lines that read as one paragraph; kept as one so that it wraps to the page's width.
constexpr const char* kDirectoryNote =
    "Soundfiles referenced within Vantrel documents are stored in "
    "relative form if they are contained within directories or sub-directories "
    "of either: the directory the Vantrel document is contained in, the "
    "directories listed above, or the Vantrel application directory. "
    "Files are also searched for in that order.";

// RowNames("SoundOut", "AuxOut") gives " SoundOut", " AuxOut1" … " AuxOut7"; the leading space
// spaces the text off the cell edge.
QStringList RowNames(const char* first, const char* aux) {
    QStringList names{QString(" ") + first};
    for (int i = 1; i < TDeviceGrid::kRows; ++i) names << QString(" %1%2").arg(aux).arg(i);
    return names;
}

// The member pointer lets outputs and inputs share one loop; counts[i] belongs to device i, as
// SetDevices expects.
std::vector<int> ChannelCounts(int count, int (KDWaveStream::*channels)(int) const,
                               const KDWaveStream& stream) {
    std::vector<int> counts(count);
    for (int i = 0; i < count; ++i) counts[i] = (stream.*channels)(i);
    return counts;
}

// "(None)" takes index 0, so engine device n sits at index n + 1 and -1 selects "(None)"; blocked
// so filling does not enable Apply.
void FillMidiList(QComboBox& list, const std::vector<std::string>& names, int device) {
    const QSignalBlocker block(&list);
    list.clear();
    list.addItem("(None)");
    for (const std::string& n : names) list.addItem(QString::fromStdString(n));
    list.setCurrentIndex(device + 1);
}

}  // namespace

// The chooser is parented to the dialog, so it is owned by it and keeps its last directory between
// uses of "Add...".
TSettingsForm::TSettingsForm(VTRealTimeEngine& engine, QWidget* parent)
    : QDialog(parent),
      engine_(engine),
      pages_(new QTabWidget),
      output_(new TDevicePage("Output Device", RowNames("SoundOut", "AuxOut"), true)),
      input_(new TDevicePage("Input Devices", RowNames("SoundIn", "AuxIn"), false)),
      threads_(new QSpinBox),
      ok_(new QPushButton("OK")),
      cancel_(new QPushButton("Cancel")),
      apply_(new QPushButton("Apply")),
      help_(new QPushButton("&Help")),
      chooser_(new TDirectorySelectionForm(this)) {
    setWindowTitle("Vantrel Settings");
    setModal(true);
    pages_->addTab(output_, "Audio Output");
    pages_->addTab(input_, "Audio Input");
    pages_->addTab(BuildMidiPage(), "MIDI && Sync");
    pages_->addTab(BuildDirectoriesPage(), "Directories");

    // Any number gives the same sound; more use more cores for larger patches.
    threads_->setRange(1, SGWorkerPool::kMaxThreads);
    auto* threadsRow = new QFormLayout;
    threadsRow->addRow("Processing threads:", threads_);
    connect(threads_, &QSpinBox::valueChanged, this, &TSettingsForm::Changed);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // With auto-default off, Enter in a field presses only OK, the one default button.
    for (QPushButton* b : {ok_, cancel_, apply_, help_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    ok_->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(threadsRow);
    layout->addLayout(buttons);
    resize(440, 460);

    // Any change on either device page enables Apply.
    connect(output_, &TDevicePage::Changed, this, &TSettingsForm::Changed);
    connect(input_, &TDevicePage::Changed, this, &TSettingsForm::Changed);
    connect(ok_, &QPushButton::clicked, this, &TSettingsForm::Ok);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, &TSettingsForm::Apply);
    connect(help_, &QPushButton::clicked, this, [] { VTHelpViewer::show(kHelpTopic); });
    // Apply stays disabled until Changed enables it.
    apply_->setEnabled(false);
}

TSettingsForm::~TSettingsForm() = default;

QWidget* TSettingsForm::BuildMidiPage() {
    // Created here rather than in the initializer list; FormShow and Apply use these members, so
    // the page must be built in the constructor first.
    controllers_ = new QComboBox;
    sync_ = new QComboBox;
    auto* box = new QGroupBox("MIDI Devices");
    auto* form = new QFormLayout(box);
    form->addRow("MIDI Controllers Device:", controllers_);
    form->addRow("MIDI Sync Device:", sync_);
    for (QComboBox* list : {controllers_, sync_})
        connect(list, &QComboBox::currentIndexChanged, this, &TSettingsForm::Changed);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addStretch();
    return page;
}

QWidget* TSettingsForm::BuildDirectoriesPage() {
    directories_ = new QListWidget;
    note_ = new QPlainTextEdit(kDirectoryNote);
    note_->setReadOnly(true);
    // Six lines of text plus 12 pixels of margin.
    note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 6 + 12);
    add_ = new QPushButton("Add...");
    remove_ = new QPushButton("Remove");
    up_ = new QPushButton("Move Up");
    down_ = new QPushButton("Move Down");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add_, remove_, up_, down_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* box = new QGroupBox("Soundfile Directories");
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(directories_, 1);
    inner->addLayout(buttons);
    inner->addWidget(note_);
    connect(add_, &QPushButton::clicked, this, &TSettingsForm::AddDirectory);
    connect(remove_, &QPushButton::clicked, this, &TSettingsForm::RemoveDirectory);
    // -1 moves the current directory up and +1 moves it down, one place per click.
    connect(up_, &QPushButton::clicked, this, [this] { MoveDirectory(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { MoveDirectory(1); });
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(box);
    return page;
}

void TSettingsForm::FormShow() {
    KDWaveStream& stream = engine_.WaveStream();
    TDeviceGrid::Choices outputs{};
    TDeviceGrid::Choices inputs{};
    // The engine's device index for every logical output and input row.
    for (int i = 0; i < TDeviceGrid::kRows; ++i) {
        outputs[i] = engine_.OutDevice(i);
        inputs[i] = engine_.InDevice(i);
    }
    const auto& outNames = stream.OutputDeviceNames();
    const auto& inNames = stream.InputDeviceNames();
    // Devices are set before choices, so the Refresh inside SetChoices finds the names and channel
    // counts for the choices it draws.
    output_->Grid().SetDevices(outNames,
                               ChannelCounts(static_cast<int>(outNames.size()),
                                             &KDWaveStream::OutputDeviceChannelCount, stream));
    input_->Grid().SetDevices(inNames,
                              ChannelCounts(static_cast<int>(inNames.size()),
                                            &KDWaveStream::InputDeviceChannelCount, stream));
    output_->Grid().SetChoices(outputs);
    input_->Grid().SetChoices(inputs);
    output_->ShowBuffers(stream.OutputBufferSize(), stream.OutputBufferCount());
    input_->ShowBuffers(stream.InputBufferSize(), stream.InputBufferCount());
    {
        // Only the output page was built with the Overdrive box, so it is not null here; the
        // blocker keeps the restored state from enabling Apply.
        const QSignalBlocker block(output_->OverdriveBox());
        output_->OverdriveBox()->setChecked(stream.Overdrive());
    }
    {
        const QSignalBlocker block(threads_);
        threads_->setValue(engine_.ProcessingThreads());
    }

    // The directory list has no change signal connected, so refilling it leaves Apply as it is.
    directories_->clear();
    for (const std::string& d : sharedSoundFilePaths().searchPaths())
        directories_->addItem(QString::fromStdString(d));

    VTMidiInputs& midi = engine_.MidiInputs();
    // The device lists are refreshed before their names are read, so the MIDI lists show the
    // current devices.
    midi.RefreshDeviceLists();
    FillMidiList(*controllers_, midi.controllersIn().deviceNames(), midi.ControllersDevice());
    FillMidiList(*sync_, midi.syncIn().deviceNames(), midi.SyncInDevice());

    pages_->setCurrentIndex(0);
    // The lists above were filled with their signals blocked; disabling Apply here leaves a
    // freshly opened form with no pending change.
    apply_->setEnabled(false);
}

void TSettingsForm::Changed() { apply_->setEnabled(true); }

void TSettingsForm::Ok() {
    // Without pending changes OK simply closes, leaving the engine untouched.
    if (apply_->isEnabled()) Apply();
    accept();
}

void TSettingsForm::Apply() {
    // Runs first so the stream receives the corrected input size.
    CorrectInputSize();
    const bool wasRunning = engine_.IsAudioRunning();
    // Audio is stopped around the changes to buffers and devices and restarted only when it was
    // running before.
    if (wasRunning) engine_.StopAudio();

    KDWaveStream& stream = engine_.WaveStream();
    stream.SetOutputBufferCount(output_->ChosenCount());
    stream.SetOutputBufferSize(output_->ChosenSize());
    stream.SetInputBufferCount(input_->ChosenCount());
    stream.SetInputBufferSize(input_->ChosenSize());
    for (int i = 0; i < TDeviceGrid::kRows; ++i) {
        engine_.SetOutDevice(i, output_->Grid().GetChoices()[i]);
        engine_.SetInDevice(i, input_->Grid().GetChoices()[i]);
    }
    // The output page always has the Overdrive box, so this is not null.
    stream.SetOverdrive(output_->OverdriveBox()->isChecked());
    if (wasRunning) StartAudioAgain();
    // Set after the restart attempt, so the thread count is applied even if the devices fail to
    // start.
    engine_.SetProcessingThreads(threads_->value());

    ReplaceSearchPaths();
    // Undoes the +1 of FillMidiList: "(None)" at index 0 becomes -1.
    engine_.MidiInputs().SetMidiDevices(controllers_->currentIndex() - 1,
                                        sync_->currentIndex() - 1);
    apply_->setEnabled(false);
}

// Input buffers shorter than output buffers would starve the input side; the output size wins.
void TSettingsForm::CorrectInputSize() {
    // Output 4096 bytes with input 2048 makes the input 4096 and warns; equal sizes pass silently.
    const int outSize = output_->ChosenSize();
    if (input_->ChosenSize() >= outSize) return;
    // SelectSize also moves the input list's selection and labels, so the page shows the corrected
    // value.
    input_->SelectSize(outSize);
    VTMessageBox::show(kInvalidInputText, kInvalidInputCaption, VTMessageButtons::Ok,
                       VTMessageIcon::Warning);
}

// A device that will not start with the new choice says why; audio stays off and the rest of
// the settings still take effect, so the user can correct the choice and apply again.
void TSettingsForm::StartAudioAgain() {
    try {
        // On failure the message box reports the error and Apply goes on with the remaining
        // settings.
        engine_.StartAudio();
    } catch (const std::exception& e) {
        VTMessageBox::show(e.what(), "Vantrel", VTMessageButtons::Ok, VTMessageIcon::Stop);
    }
}

// The audio thread never reads the list: file-playing contraptions resolve names on the sound
// loader's thread while playing live, and in their processing call only off-line. The list
// guards itself against a reader meanwhile, so the sound plays on while it is replaced.
void TSettingsForm::ReplaceSearchPaths() {
    std::vector<std::string> list;
    // Kept in the list's order, which the note describes as the search order.
    for (int i = 0; i < directories_->count(); ++i)
        list.push_back(directories_->item(i)->text().toStdString());
    sharedSoundFilePaths().setSearchPaths(list);
}

void TSettingsForm::AddDirectory() {
    // exec blocks until the chooser closes; only OK adds a directory.
    if (chooser_->exec() != QDialog::Accepted) return;
    QString directory = chooser_->Path();
    // A slash is appended when missing: "/home/u/sounds" becomes "/home/u/sounds/", while "/"
    // stays as it is.
    if (!directory.endsWith('/')) directory += '/';
    directories_->addItem(directory);
    Changed();
}

void TSettingsForm::RemoveDirectory() {
    const int row = directories_->currentRow();
    // Nothing is removed unless the current row is also selected, so a current but deselected row
    // stays.
    if (row < 0 || !directories_->currentItem()->isSelected()) return;
    // takeItem hands the item back unowned, so it is deleted here.
    delete directories_->takeItem(row);
    Changed();
}

void TSettingsForm::MoveDirectory(int step) {
    const int row = directories_->currentRow();
    const int to = row + step;
    // The first row cannot move up and the last cannot move down; with no current row nothing
    // moves.
    if (row < 0 || to < 0 || to >= directories_->count()) return;
    directories_->insertItem(to, directories_->takeItem(row));
    // The moved item stays current, so repeated clicks keep moving the same directory.
    directories_->setCurrentRow(to);
    Changed();
}
