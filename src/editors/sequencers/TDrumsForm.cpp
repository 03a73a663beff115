// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/sequencers/TDrumsForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <cstdint>

#include "editors/VTFileDrop.h"
#include "editors/VTGateGrid.h"
#include "editors/VTPropertyControlBinding.h"
#include "editors/VTPropertyValue.h"
#include "editors/VTSoundFileChooser.h"
#include "params/SGCStringProperty.h"
#include "params/SGIntProperty.h"
#include "wave/VTSoundFileCheck.h"

namespace {

// Files and gate patterns share one notifier, so a change to any of them refreshes both the
// captions and the grid.
constexpr int kRowsNotifier = 1;  // files and patterns
constexpr int kKnobSize = 30;
// Rows start below the master controls and their readout.
constexpr int kRowTop = 68 + TContraptionForm::kReadoutHeight;
constexpr int kRowStep = 17;  // a grid cell and its line
constexpr int kGridLeft = 196;

// rowName("File_", 2) gives "File_2".
std::string rowName(const char* prefix, int row) { return prefix + std::to_string(row); }

// Empty when the property is not a string property or holds no text.
std::string textOf(SGProperty& p) {
    auto* text = dynamic_cast<SGCStringProperty*>(&p);
    return text && text->text() ? text->text() : "";
}

}  // namespace

QString TDrumsForm::fileCaption(const std::string& name) {
    if (name.empty()) return "[ empty ]";
    // The last four characters are dropped as the extension, and a name of four or fewer shows as
    // empty. For example, "kick_808_acoustic_long.wav" gives a 22-character stem, shown as
    // "...08_acoustic_long".
    QString shown = QString::fromStdString(name.size() > 4 ? name.substr(0, name.size() - 4) : "");
    if (shown.size() > 16) shown = "..." + shown.right(16);
    if (!soundFileProblem(name).empty()) shown += " !";
    return shown;
}

TDrumsForm::TDrumsForm(VTContraption& contraption) : TContraptionForm(contraption) {
    setWindowTitle("Drums");
    QWidget* client = clientArea();

    volume_ = new KDQtHosted<KDDWKnob>(client);
    volume_->setGeometry(8, 6, kKnobSize + 5, kKnobSize + 5);
    addLabel("Volume", 2, 42 + kReadoutHeight, 48, Qt::AlignHCenter);
    bindKnob(VolumeKnob(), "Volume");
    mute_ = new QCheckBox("Mute", client);
    mute_->move(60, 8);
    bindCheckBox(*mute_, "Mute");
    choke_ = new QCheckBox("Gate 1 && 2", client);  // a doubled ampersand shows as one
    choke_->move(60, 30);
    bindCheckBox(*choke_, "Gate0And1");

    for (int r = 0; r < kRows; ++r) {
        const int top = kRowTop + kRowStep * r;
        addLabel(QString::number(r + 1), 2, top, 10)->setFixedHeight(16);
        file_[r] = new QPushButton(client);
        file_[r]->setGeometry(14, top, 120, 16);
        // Each lambda captures r by value, so every button acts on its own row.
        QObject::connect(file_[r], &QPushButton::clicked, this, [this, r] { chooseFile(r); });
        VTFileDrop::install(*file_[r], VTSoundFileChooser::extensions(),
                            [this, r](const std::string& path) { takeFile(r, path); });
        rowMute_[r] = new QCheckBox(client);
        rowMute_[r]->setGeometry(138, top, 18, 16);
        rowMute_[r]->setToolTip("Mute");
        bindCheckBox(*rowMute_[r], rowName("Mutes_", r));
        // Bound without a control: the form keeps the properties to read and write itself, and the
        // notifier reports their changes.
        files_[r] = &bindNull(rowName("File_", r), kRowsNotifier).property;
        gates_[r] = &bindNull(rowName("Gates_", r), kRowsNotifier).property;
    }
    addLabel("Mute", 132, kRowTop - 16);

    // The row volumes sit in a column of their own, numbered like the rows.
    for (int r = 0; r < kRows; ++r) {
        // Knobs are 40 px apart, starting over the grid's left edge.
        const int left = kGridLeft + (kKnobSize + 10) * r;
        rowVolume_[r] = new KDQtHosted<KDDWKnob>(client);
        rowVolume_[r]->setGeometry(left, 4, kKnobSize, kKnobSize);
        addLabel(QString::number(r + 1), left, 34 + kReadoutHeight, kKnobSize, Qt::AlignHCenter);
        bindKnob(RowVolumeKnob(r), rowName("Volume_", r));
    }

    grid_ = new VTGateGrid(kRows, kSteps, 11, 16, client);
    grid_->move(kGridLeft, kRowTop - 1);
    grid_->isOn = [this](int row, int step) { return gateSet(row, step); };
    grid_->OnToggle = [this](int row, int step) { toggle(row, step); };
    // Eight labels, one every 4 steps (48 px), numbered 1 to 4 twice over the 32 steps.
    for (int beat = 0; beat < 8; ++beat)
        addLabel(QString("| %1").arg(beat % 4 + 1), kGridLeft + 1 + beat * 4 * 12, kRowTop - 16);

    // The reframe buttons go 6 px below the grid.
    const int buttonsTop = grid_->geometry().bottom() + 6;
    addLabel("Reframe:", kGridLeft, buttonsTop + 3);
    auto* left = new QPushButton("<", client);
    left->setGeometry(kGridLeft + 60, buttonsTop, 24, 22);
    QObject::connect(left, &QPushButton::clicked, this, [this] { ReframeLeft(); });
    auto* right = new QPushButton(">", client);
    right->setGeometry(kGridLeft + 86, buttonsTop, 24, 22);
    QObject::connect(right, &QPushButton::clicked, this, [this] { ReframeRight(); });

    addNotifier(kRowsNotifier, [this] {
        showFiles();
        grid_->update();
    });
    setClientSize(grid_->geometry().right() + 8, buttonsTop + 28);
}

void TDrumsForm::showFiles() {
    for (int r = 0; r < kRows; ++r) file_[r]->setText(fileCaption(textOf(*files_[r])));
}

bool TDrumsForm::gateSet(int row, int step) const {
    // The pattern is stored as a double holding a signed 32-bit value. Going through int32_t then
    // uint32_t keeps step 31, which is the sign bit.
    const auto bits = std::uint32_t(std::int32_t(VTPropertyValue::get(*gates_[row])));
    return (bits >> step) & 1u;
}

void TDrumsForm::toggle(int row, int step) {
    const auto bits = std::uint32_t(std::int32_t(VTPropertyValue::get(*gates_[row])));
    // XOR flips only this step. Flipping step 31 on an empty row stores 0x80000000 as a negative
    // number.
    VTPropertyValue::set(*gates_[row], double(std::int32_t(bits ^ (1u << step))));
    grid_->update();
    userEdited();
}

void TDrumsForm::rotate(bool left) {
    for (SGProperty* gates : gates_) {
        const auto bits = std::uint32_t(std::int32_t(VTPropertyValue::get(*gates)));
        // Left moves every step one earlier, and step 0 wraps to step 31: 0x1 becomes 0x80000000.
        // Right does the reverse.
        const std::uint32_t moved = left ? (bits >> 1) | (bits << 31) : (bits << 1) | (bits >> 31);
        VTPropertyValue::set(*gates, double(std::int32_t(moved)));
    }
    grid_->update();
    userEdited();
}

void TDrumsForm::ReframeLeft() { rotate(true); }
void TDrumsForm::ReframeRight() { rotate(false); }

void TDrumsForm::chooseFile(int row) {
    // When the chooser reports false, the captions and the edit state stay as they are.
    if (!VTSoundFileChooser::chooseInto(this, *files_[row])) return;
    showFiles();
    userEdited();
}

void TDrumsForm::takeFile(int row, const std::string& path) {
    if (!VTSoundFileChooser::storeInto(*files_[row], path)) return;
    showFiles();
    userEdited();
}
