#include "editors/plugins/TLV2ContraptionForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <cmath>

#include "contraptions/VTContraption.h"
#include "editors/VTPropertyControlBinding.h"
#include "editors/VTPropertyValue.h"
#include "library/plugins/lv2/LV2PortUnits.h"
#include "library/plugins/lv2/LV2SignalProcessor.h"

namespace {

constexpr int kCaptionWidth = 120;
constexpr int kOutputInterval = 100;  // milliseconds

}  // namespace

TLV2ContraptionForm::TLV2ContraptionForm(VTContraption& contraption)
    : TSliderRowsForm(contraption),
      plugin_(dynamic_cast<LV2SignalProcessor*>(&contraption.processor())) {
    setCaptionWidth(kCaptionWidth);
    if (!plugin_) return;
    setWindowTitle(QString::fromStdString(plugin_->info().name));
    for (int k = 0; k < plugin_->parameterCount(); ++k) addInputRow(k);
    for (std::uint32_t port : plugin_->controlOutputs()) {
        nextColumnIfFull();
        const std::string caption = plugin_->info().ports[port].name;
        QRect at = nextRow(caption.c_str());
        auto* value = new QLabel(clientArea());
        value->setEnabled(false);  // shown, never edited
        placeControl(value, at);
        outputs_.push_back(value);
    }
    ShowOutputs();
    if (!outputs_.empty()) {
        QObject::connect(&outputTimer_, &QTimer::timeout, this, [this] { ShowOutputs(); });
        outputTimer_.start(kOutputInterval);
    }
}

void TLV2ContraptionForm::nextColumnIfFull() {
    if (rows_ > 0 && rows_ % kRowsPerColumn == 0) startColumn();
    ++rows_;
}

void TLV2ContraptionForm::addInputRow(int k) {
    nextColumnIfFull();
    const LV2PortInfo& port = plugin_->parameterPort(k);
    const std::string& property = plugin_->propertyTable().info(k).name;
    switch (port.display) {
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
    SGProperty& property = bindNotify(
        [this, k, &box] {
            box.setChecked(VTPropertyValue::get(plugin_->parameter(k)) > 0.0);
        },
        k).property;
    // clicked comes from the user only, never from the notify above.
    QObject::connect(&box, &QCheckBox::clicked, this, [this, k, &property](bool on) {
        const LV2PortInfo& port = plugin_->parameterPort(k);
        VTPropertyValue::set(property, on ? port.maximum : port.minimum);
        userEdited();
    });
}

void TLV2ContraptionForm::addEnumeration(int k, const char* caption) {
    const LV2PortInfo& port = plugin_->parameterPort(k);
    QStringList labels;
    for (const auto& point : port.scalePoints) labels << QString::fromStdString(point.second);
    QComboBox& list = addList(caption, labels);
    list.setMinimumContentsLength(12);
    QRect at = list.geometry();
    at.setWidth(kSliderWidth);
    list.setGeometry(at);
    SGProperty& property = bindNotify(
        [this, k, &list] {
            // The scale point nearest the value: a document may hold a value between two.
            const auto& points = plugin_->parameterPort(k).scalePoints;
            const double v = VTPropertyValue::get(plugin_->parameter(k));
            int best = 0;
            for (int i = 1; i < static_cast<int>(points.size()); ++i)
                if (std::fabs(points[i].first - v) < std::fabs(points[best].first - v)) best = i;
            list.setCurrentIndex(best);
        },
        k).property;
    QObject::connect(&list, &QComboBox::activated, this, [this, k, &property](int item) {
        const auto& points = plugin_->parameterPort(k).scalePoints;
        if (item < 0 || item >= static_cast<int>(points.size())) return;
        VTPropertyValue::set(property, points[static_cast<std::size_t>(item)].first);
        userEdited();
    });
}

void TLV2ContraptionForm::ShowOutputs() {
    if (!plugin_) return;
    for (std::size_t k = 0; k < outputs_.size(); ++k) {
        const LV2PortUnits units(plugin_->info().ports[plugin_->controlOutputs()[k]]);
        const double v = plugin_->controlOutputValue(static_cast<int>(k));
        outputs_[k]->setText(QString::fromStdString(units.format(v)));
    }
}
