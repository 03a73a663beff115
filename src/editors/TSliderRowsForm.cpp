// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/TSliderRowsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <algorithm>

namespace {

// The margin around the rows and between columns.
constexpr int kMargin = 8;
constexpr int kControlHeight = 24;
constexpr int kCaptionGap = 4;
constexpr int kColumnWidth = TSliderRowsForm::kLabelWidth + TSliderRowsForm::kSliderWidth +
                             TContraptionForm::kReadoutWidth + kMargin;

}  // namespace

// The first column and its first row both start one margin in.
TSliderRowsForm::TSliderRowsForm(VTContraption& contraption)
    : TContraptionForm(contraption), columnLeft_(kMargin), top_(kMargin) {}

// Each row's value stands right of its slider.
int TSliderRowsForm::columnWidth() const {
    // With the default caption width: 80 + 180 + 60 + 8 = 328.
    return captionWidth_ + kSliderWidth + kReadoutWidth + kMargin;
}

QRect TSliderRowsForm::nextRow(const char* caption) {
    // Each column counts its own rows, but rowsTall_ keeps the tallest so the height covers every
    // column, and the width only grows. Example: top_ 8, third row (row_ 2) has its top at 68; the
    // height becomes 8 + 30 * 3 + 8 = 106.
    const int top = top_ + kRowHeight * row_++;
    rowsTall_ = std::max(rowsTall_, row_);
    if (caption) placeCaption(caption, top);
    setClientSize(std::max(clientArea()->width(), columnLeft_ + columnWidth()),
                  top_ + kRowHeight * rowsTall_ + kMargin);
    return QRect(columnLeft_ + captionWidth_, top, kSliderWidth, kControlHeight);
}

void TSliderRowsForm::placeCaption(const char* caption, int top) {
    QLabel* label = addLabel(caption, columnLeft_, top, captionWidth_);
    label->setFixedHeight(kControlHeight);
    // A caption wider than its column keeps both its ends ("VCF…nance"), clear of the control
    // beside it, and shows itself whole as the tool tip.
    const QString text = label->text();
    // Elided to leave a 4-pixel gap before the control; a caption that fits gets no tool tip.
    const QString shown =
        label->fontMetrics().elidedText(text, Qt::ElideMiddle, captionWidth_ - kCaptionGap);
    if (shown == text) return;
    label->setText(shown);
    label->setToolTip(text);
}

void TSliderRowsForm::startColumn() {
    // Example: 8 + 328 + 8 puts the second column at 344. rowsTall_ is kept, so the height never
    // shrinks.
    columnLeft_ += columnWidth() + kMargin;
    row_ = 0;
}

void TSliderRowsForm::placeControl(QWidget* control, const QRect& at) {
    // Shown explicitly, since a child added to a window that is already visible stays hidden until
    // shown.
    control->setGeometry(at);
    control->show();
}

KDDWSlider& TSliderRowsForm::addSlider(const char* caption, const std::string& property,
                                       KDSliderScale scale) {
    // The client area owns the widget; the pointer is kept only so that Slider(k) can find it.
    auto* slider = new KDQtHosted<KDDWSlider>(clientArea());
    slider->control().SetOrientation(soHorizontal);
    slider->control().SetScale(scale);
    placeControl(slider, nextRow(caption));
    bindSlider(slider->control(), property);
    sliders_.push_back(slider);
    return slider->control();
}

KDRangeSlider& TSliderRowsForm::addRangeSlider(const char* caption, const std::string& property,
                                               KDRangeSliderScale scale) {
    auto* range = new KDQtHosted<KDRangeSlider>(clientArea());
    range->control().SetOrientation(rsHorizontal);
    range->control().SetScale(scale);
    placeControl(range, nextRow(caption));
    bindRangeSlider(range->control(), property);
    ranges_.push_back(range);
    return range->control();
}

// Steps of 1 and whole numbers only, narrowed to 70 pixels. It is not kept in the slider vectors.
KDNumberEdit& TSliderRowsForm::addNumberField(const char* caption, const std::string& property) {
    auto* edit = new KDQtHosted<KDNumberEdit>(clientArea());
    edit->control().SetAutoIncrement(false);
    edit->control().SetIncrement(1.0);
    edit->control().SetIntegersOnly(true);
    QRect at = nextRow(caption);
    at.setWidth(70);
    placeControl(edit, at);
    bindNumberEdit(edit->control(), property);
    return edit->control();
}

// The list is not bound here; it is narrowed to 100 pixels.
QComboBox& TSliderRowsForm::addList(const char* caption, const QStringList& items) {
    auto* list = new QComboBox(clientArea());
    list->addItems(items);
    QRect at = nextRow(caption);
    at.setWidth(100);
    placeControl(list, at);
    return *list;
}

QCheckBox& TSliderRowsForm::addCheckBox(const char* text) {
    auto* box = new QCheckBox(text, clientArea());
    // With no caption the box moves to the column's left edge and takes the width its text needs.
    QRect at = nextRow(nullptr);
    at.moveLeft(columnLeft_);
    at.setWidth(box->sizeHint().width());
    placeControl(box, at);
    return *box;
}
