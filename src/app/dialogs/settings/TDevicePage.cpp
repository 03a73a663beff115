// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/settings/TDevicePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "app/dialogs/settings/TDeviceGrid.h"
#include "signal/SGConstants.h"

namespace {

// Buffer sizes in frames, from two blocks' worth up. The stream keeps (and the settings store)
// them in bytes of 16-bit stereo frames, as earlier versions did.
constexpr int kFrames[] = {256, 512, 1024, 2048, 4096, 8192, 16384};
// Two bytes per sample times two channels: 256 frames are stored as 1024 bytes.
constexpr int kBytesPerFrame = 4;
// The count list offers 2 through 8, seven entries.
constexpr int kMinCount = 2;
constexpr int kMaxCount = 8;

// Milliseconds of sound in a buffer of 16-bit stereo frames at the graph's rate, before
// truncation.
double BufferMs(int size) { return size / 4.0 / SGSampleRate * 1000.0; }

// findText gives -1 when no entry shows that number, which leaves the list with no selection;
// blocked so the page's handler neither overwrites count_ nor emits Changed.
void SelectNumber(QComboBox& list, int value) {
    const QSignalBlocker block(&list);
    list.setCurrentIndex(list.findText(QString::number(value)));
}

// Matches the byte value kept as item data, so 4096 bytes selects the "1024" entry; an unmatched
// value selects nothing.
void SelectSizeEntry(QComboBox& list, int bytes) {
    const QSignalBlocker block(&list);
    list.setCurrentIndex(list.findData(bytes));
}

}  // namespace

TDevicePage::TDevicePage(const QString& group, const QStringList& rowNames, bool withOverdrive,
                         QWidget* parent)
    : QWidget(parent),
      grid_(new TDeviceGrid(rowNames)),
      sizes_(new QComboBox),
      counts_(new QComboBox),
      buffer_(new QLabel),
      latency_(new QLabel) {
    // Each entry shows frames but carries bytes as its data, the unit the stream and ChosenSize
    // use.
    for (int frames : kFrames) sizes_->addItem(QString::number(frames), frames * kBytesPerFrame);
    for (int c = kMinCount; c <= kMaxCount; ++c) counts_->addItem(QString::number(c));

    auto* box = new QGroupBox(group);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel("Devices:"), 0, 0, 1, 3);
    grid->addWidget(grid_, 1, 0, 1, 3);
    grid->addWidget(new QLabel("Buffer size (frames):"), 2, 0);
    grid->addWidget(sizes_, 2, 1);
    grid->addWidget(buffer_, 2, 2);
    grid->addWidget(new QLabel("Number of buffers per device:"), 3, 0);
    grid->addWidget(counts_, 3, 1);
    grid->addWidget(latency_, 3, 2);
    if (withOverdrive) {
        overdrive_ = new QCheckBox("Overdrive");
        grid->addWidget(overdrive_, 4, 0, 1, 3);
        connect(overdrive_, &QCheckBox::toggled, this, &TDevicePage::Changed);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);

    connect(grid_, &TDeviceGrid::ChoiceChanged, this, &TDevicePage::Changed);
    // -1 (no selection) keeps the previous size_; either way the labels are redrawn and Apply is
    // enabled through Changed.
    connect(sizes_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) size_ = sizes_->itemData(i).toInt();
        UpdateLabels();
        Q_EMIT Changed();
    });
    connect(counts_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The count is read back from the entry's text, since these entries carry no data.
        if (i >= 0) count_ = counts_->itemText(i).toInt();
        UpdateLabels();
        Q_EMIT Changed();
    });
}

// The members are set before selecting, so a value no entry matches is still what ChosenSize and
// ChosenCount return.
void TDevicePage::ShowBuffers(int size, int count) {
    size_ = size;
    count_ = count;
    SelectSizeEntry(*sizes_, size);
    SelectNumber(*counts_, count);
    UpdateLabels();
}

// Used when the input size is forced to the output size; the count and its selection are left as
// they are.
void TDevicePage::SelectSize(int size) {
    size_ = size;
    SelectSizeEntry(*sizes_, size);
    UpdateLabels();
}

int TDevicePage::ChosenSize() const { return size_; }
int TDevicePage::ChosenCount() const { return count_; }

QString TDevicePage::BufferText(int size) {
    // Short buffers need the tenth: 256 frames are 5.8 ms, not 5.
    const double ms = BufferMs(size);
    // Truncated, not rounded, to one decimal: 5.805 ms becomes 58.05, then 58, shown as 5.8.
    if (ms < 10.0) return QString("( %1 ms )").arg(std::trunc(ms * 10.0) / 10.0, 0, 'f', 1);
    // From 10 ms up only whole milliseconds show, again truncated: 23.9 shows as 23.
    return QString("( %1 ms )").arg(static_cast<int>(ms));
}

QString TDevicePage::LatencyText(int size, int count) {
    // Multiplies the unrounded per-buffer time before truncating: 5.805 ms times 2 is 11.61, shown
    // as 11.
    return QString("( Total latency = %1 ms )").arg(static_cast<int>(BufferMs(size) * count));
}

void TDevicePage::UpdateLabels() {
    // Both labels are derived from size_ and count_, so they also reflect a value that no list
    // entry shows.
    buffer_->setText(BufferText(size_));
    latency_->setText(LatencyText(size_, count_));
}
