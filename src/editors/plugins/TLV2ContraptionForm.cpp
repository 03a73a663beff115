// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/plugins/TLV2ContraptionForm.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QComboBox>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "contraptions/VTContraption.h"
#include "document/VTDocument.h"
#include "editors/VTPropertyControlBinding.h"
#include "editors/VTPropertyValue.h"
#include "editors/plugins/VTLV2PluginUI.h"
#include "editors/plugins/VTPluginEditorIdle.h"
#include "editors/plugins/VTX11Display.h"
#include "library/plugins/PluginParameterUnits.h"
#include "library/plugins/lv2/LV2PluginType.h"
#include "library/plugins/lv2/LV2SignalProcessor.h"

namespace {

// The caption column takes the longest port name, between these.
constexpr int kCaptionMinWidth = 80, kCaptionMaxWidth = 200;
// The space left between the widest caption and the control beside it.
constexpr int kCaptionGap = 8;
// How often the output labels reread the plug-in's control outputs while there are any.
constexpr int kOutputInterval = 100;  // milliseconds
// Height added under the generic rows while a note shows; the label itself is 2 pixels shorter.
constexpr int kNoteHeight = 30;

}  // namespace

// plugin_ is null when the contraption's processor is not an LV2 one, and then the constructor
// builds nothing past the base form.
TLV2ContraptionForm::TLV2ContraptionForm(VTContraption& contraption)
    : TSliderRowsForm(contraption),
      plugin_(dynamic_cast<LV2SignalProcessor*>(&contraption.processor())) {
    if (!plugin_) return;
    // The width is measured from every caption before the first row is placed.
    setCaptionWidth(captionWidth());
    setWindowTitle(QString::fromStdString(plugin_->info().name));
    // Input rows come first in parameter order and outputs follow; rows_ counts both, so outputs
    // continue the same column flow.
    for (int k = 0; k < plugin_->parameterCount(); ++k) addInputRow(k);
    for (std::uint32_t port : plugin_->controlOutputs()) {
        // Each output takes one row like an input, starting a new column after every
        // kRowsPerColumn rows.
        nextColumnIfFull();
        const std::string caption = plugin_->info().ports[port].name;
        QRect at = nextRow(caption.c_str());
        auto* value = new QLabel(clientArea());
        // A disabled label only displays the value, and ShowOutputs rewrites its text.
        value->setEnabled(false);  // shown, never edited
        placeControl(value, at);
        outputs_.push_back(value);
    }
    // The labels get their first values at once rather than after the first timer interval.
    ShowOutputs();
    // Without outputs there is nothing to refresh, so no timer runs.
    if (!outputs_.empty()) {
        QObject::connect(&outputTimer_, &QTimer::timeout, this, [this] { ShowOutputs(); });
        outputTimer_.start(kOutputInterval);
    }
    // Taken after the rows and before note_ and panel_ exist, so genericSize_ is the rows' area
    // alone and generic_ holds only the row widgets.
    genericSize_ = clientArea()->size();
    for (QObject* child : clientArea()->children())
        if (auto* w = qobject_cast<QWidget*>(child)) generic_.push_back(w);
    // The note sits just below the rows and is at least 200 wide: rows 150 wide give 200, rows 300
    // wide give 292.
    note_ = addLabel({}, 4, genericSize_.height(), std::max(genericSize_.width() - 8, 200));
    note_->setWordWrap(true);
    note_->setFixedHeight(kNoteHeight - 2);
    note_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note_->hide();
    // The panel hosts the UI's native window and stays hidden until ShowPluginEditor.
    panel_ = new QWidget(clientArea());
    panel_->hide();
    // Decided once here; the switch button is visible only when the plug-in has such a UI.
    hasUI_ = VTLV2PluginUI::available(*plugin_);
    switch_ = std::make_unique<VTPluginEditorSwitch>(*this, [this] { SwitchEditor(); });
    SwitchButton().setVisible(hasUI_);
}

// The idle callback goes first, so IdleTick cannot run against a UI that closeUI is tearing down.
TLV2ContraptionForm::~TLV2ContraptionForm() {
    VTPluginEditorIdle::remove(this);
    closeUI();
}

// Opens the window; if the plug-in has its own UI, it starts idling and tries to show that UI,
// falling back to the rows with a note.
void TLV2ContraptionForm::open(const std::string& caption, int editorLeft, int editorTop) {
    TSliderRowsForm::open(caption, editorLeft, editorTop);
    if (!hasUI_) return;
    VTPluginEditorIdle::add(this, [this] { IdleTick(); });
    ShowPluginEditor();
}

bool TLV2ContraptionForm::ShowPluginEditor() {
    // Nothing to do when there is no UI, or when one is already open; the result says whether one
    // is open.
    if (!hasUI_ || ui_) return ui_ != nullptr;
    if (!VTX11Display::available()) {
        showGeneric("The plug-in's own editor needs an X11 display; its controls are shown.");
        return false;
    }
    // From here X errors are trapped; IdleTick notices them by comparing VTX11Display::errorCount
    // before and after idling.
    VTX11Display::trapErrors();
    // The rows are hidden rather than destroyed, so showGeneric can show them again.
    for (QWidget* w : generic_) w->hide();
    note_->hide();
    // A native window of its own, without making the pane's windows native too.
    panel_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    panel_->setAttribute(Qt::WA_NativeWindow);
    // The panel takes the generic rows' size until the UI reports a size of its own.
    panel_->setGeometry(QRect(QPoint(0, 0), genericSize_));
    panel_->show();
    // The panel's native window is flushed to the display before its id is handed to the UI.
    VTX11Display::sync();
    PluginEditor::Callbacks callbacks;
    // The UI's writes come back as property changes through uiWrote, and its size requests reach
    // fitPanel; both callbacks capture this.
    callbacks.write = [this](int parameter, float value) { uiWrote(parameter, value); };
    callbacks.resize = [this](PluginEditor::Size size) { fitPanel(size); };
    std::string error;
    ui_ = VTLV2PluginUI::open(*plugin_, static_cast<std::uintptr_t>(panel_->winId()),
                              std::move(callbacks), error);
    if (!ui_) {
        showGeneric(QString::fromStdString(error) + " Its controls are shown.");
        return false;
    }
    const PluginEditor::Size size = ui_->size();
    // An empty size means the UI gave none, and the panel keeps the rows' size.
    if (!size.empty()) fitPanel(size);
    // The switch button shows pressed while the UI is showing.
    switch_->setDown(true);
    return true;
}

// Both the panel and the client area follow the UI's size, so the window fits it exactly.
void TLV2ContraptionForm::fitPanel(PluginEditor::Size size) {
    panel_->resize(size.width, size.height);
    setClientSize(size.width, size.height);
}

void TLV2ContraptionForm::closeUI() { ui_.reset(); }

// Returns 0 while no UI is open.
std::uintptr_t TLV2ContraptionForm::PluginWindow() const { return ui_ ? ui_->window() : 0; }

// Returns empty while the note is hidden, and also when note_ was never made because the processor
// was not an LV2 one.
QString TLV2ContraptionForm::Note() const {
    return note_ && note_->isVisible() ? note_->text() : QString();
}

void TLV2ContraptionForm::ShowGenericEditor() { showGeneric({}); }

// Any UI is closed first, then the rows return; the note shows only when its text is not empty.
void TLV2ContraptionForm::showGeneric(const QString& note) {
    closeUI();
    panel_->hide();
    for (QWidget* w : generic_) w->show();
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    // With a note the width is at least 200 and the height grows by kNoteHeight: rows 150 by 240
    // become 200 by 270, and without a note they stay 150 by 240.
    setClientSize(std::max(genericSize_.width(), note.isEmpty() ? 0 : 200),
                  genericSize_.height() + (note.isEmpty() ? 0 : kNoteHeight));
    switch_->setDown(false);
}

void TLV2ContraptionForm::SwitchEditor() {
    if (ui_)
        ShowGenericEditor();
    else
        ShowPluginEditor();
}

// An X error raised while the UI idles closes it, and the rows come back with the error in the
// note.
void TLV2ContraptionForm::IdleTick() {
    if (!ui_) return;
    const std::uint64_t errorsBefore = VTX11Display::errorCount();
    ui_->idle();
    if (VTX11Display::errorCount() != errorsBefore)
        showGeneric("The plug-in's user interface failed with an X error (" +
                    QString::fromStdString(VTX11Display::lastError()) +
                    "). Its controls are shown.");
}

void TLV2ContraptionForm::uiWrote(int k, float value) {
    SGDoubleProperty& property = plugin_->parameter(k);
    // A write of the value already held changes nothing, so it makes no notification and no undo
    // step.
    if (VTPropertyValue::get(property) == static_cast<double>(value)) return;
    VTPropertyValue::set(property, value);
    propertyChanged(k, true);
    // A change made in the plug-in's own UI is the user's: it forgets the preset, marks the
    // document and becomes an undo step, merged while the UI keeps moving the same controls.
    if (VTDocument* document = VTDocument::Instance()) document->Edits().SetControl(panel_);
    userEdited();
}

void TLV2ContraptionForm::resizeEvent(QResizeEvent* e) {
    TSliderRowsForm::resizeEvent(e);
    if (switch_) switch_->place();
}

// Toggles are not measured, since their caption goes to addCheckBox rather than into the caption
// column.
int TLV2ContraptionForm::captionWidth() const {
    const QFontMetrics metrics = clientArea()->fontMetrics();
    int widest = 0;
    auto measure = [&](const std::string& caption) {
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(caption)));
    };
    for (int k = 0; k < plugin_->parameterCount(); ++k)
        if (plugin_->parameterPort(k).display != LV2PortInfo::Display::Toggle)
            measure(plugin_->propertyTable().info(k).name);
    for (std::uint32_t port : plugin_->controlOutputs()) measure(plugin_->info().ports[port].name);
    // A widest caption of 150 gives 158; one of 20 gives the minimum 80, and one of 300 gives the
    // maximum 200.
    return std::clamp(widest + kCaptionGap, kCaptionMinWidth, kCaptionMaxWidth);
}

void TLV2ContraptionForm::nextColumnIfFull() {
    // rows_ counts the rows already placed: at 12 and 24 a new column starts, so rows 13 and 25
    // begin the second and third columns.
    if (rows_ > 0 && rows_ % kRowsPerColumn == 0) startColumn();
    ++rows_;
}

void TLV2ContraptionForm::addInputRow(int k) {
    nextColumnIfFull();
    const LV2PortInfo& port = plugin_->parameterPort(k);
    const std::string& property = plugin_->propertyTable().info(k).name;
    // Sliders and number fields bind by property name; toggles and lists need the parameter index
    // to map values.
    switch (port.display) {
        case LV2PortInfo::Display::Normalised:
        case LV2PortInfo::Display::Continuous:
            addSlider(property.c_str(), property);
            break;
        case LV2PortInfo::Display::Integer:
            addNumberField(property.c_str(), property);
            break;
        case LV2PortInfo::Display::Toggle:
            addToggle(k, property.c_str());
            break;
        case LV2PortInfo::Display::Enumeration:
            addEnumeration(k, property.c_str());
            break;
    }
}

void TLV2ContraptionForm::addToggle(int k, const char* caption) {
    QCheckBox& box = addCheckBox(caption);
    // The binding's property is captured by reference for the click handler; the box reads as
    // checked when the value is above 0.
    SGProperty& property = bindNotify(
        [this, k, &box] {
            box.setChecked(VTPropertyValue::get(plugin_->parameter(k)) > 0.0);
        },
        k).property;
    // clicked comes from the user only, never from the notify above.
    QObject::connect(&box, &QCheckBox::clicked, this, [this, k, &property](bool on) {
        const LV2PortInfo& port = plugin_->parameterPort(k);
        // Checked writes the port's maximum and unchecked its minimum, whatever values lie between
        // them.
        VTPropertyValue::set(property, on ? port.maximum : port.minimum);
        userEdited();
    });
}

void TLV2ContraptionForm::addEnumeration(int k, const char* caption) {
    const LV2PortInfo& port = plugin_->parameterPort(k);
    QStringList labels;
    // The list items keep scalePoints' order, so a list index is also an index into scalePoints in
    // both handlers below.
    for (const auto& point : port.scalePoints) labels << QString::fromStdString(point.second);
    QComboBox& list = addList(caption, labels);
    list.setMinimumContentsLength(12);
    QRect at = list.geometry();
    // The list takes the slider width instead of its own size.
    at.setWidth(kSliderWidth);
    list.setGeometry(at);
    SGProperty& property = bindNotify(
        [this, k, &list] {
            // The scale point nearest the value: a document may hold a value between two.
            const auto& points = plugin_->parameterPort(k).scalePoints;
            const double v = VTPropertyValue::get(plugin_->parameter(k));
            int best = 0;
            // The strict < keeps the earlier point on a tie: points 0, 1, 2 with value 1.5 give
            // distances 1.5, 0.5 and 0.5, so index 1 is chosen.
            for (int i = 1; i < static_cast<int>(points.size()); ++i)
                if (std::fabs(points[i].first - v) < std::fabs(points[best].first - v)) best = i;
            list.setCurrentIndex(best);
        },
        k).property;
    QObject::connect(&list, &QComboBox::activated, this, [this, k, &property](int item) {
        const auto& points = plugin_->parameterPort(k).scalePoints;
        // An index outside the scale points, such as -1, writes nothing.
        if (item < 0 || item >= static_cast<int>(points.size())) return;
        VTPropertyValue::set(property, points[static_cast<std::size_t>(item)].first);
        userEdited();
    });
}

void TLV2ContraptionForm::ShowOutputs() {
    // A form without an LV2 plug-in has no outputs to read.
    if (!plugin_) return;
    for (std::size_t k = 0; k < outputs_.size(); ++k) {
        // Output k belongs to port controlOutputs()[k], and that port's description formats the
        // value with its units.
        const PluginParameterUnits units(
            LV2PluginType::parameterOf(plugin_->info().ports[plugin_->controlOutputs()[k]]));
        const double v = plugin_->controlOutputValue(static_cast<int>(k));
        outputs_[k]->setText(QString::fromStdString(units.format(v)));
    }
}
