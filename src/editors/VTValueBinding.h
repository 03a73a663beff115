// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <algorithm>

#include "editors/TContraptionForm.h"
#include "editors/VTPropertyControlBinding.h"
#include "editors/VTPropertyValue.h"
#include "editors/VTTypedValue.h"
#include "editors/VTValueHintWindow.h"
#include "editors/VTValueReadout.h"
#include "params/SGPropertyUnits.h"
#include "ui/KDControl.h"

// A knob or a slider bound to a numeric property. The control takes the property's range; a
// drag writes every new value and shows it formatted in the hint window beside the control; a
// right press opens the parameter pop-up menu for the property. At rest the value stands in a
// readout the form places beside or under the control; a double click on either lets the user
// type a value instead.
template <class Control>
class VTValueBinding : public VTPropertyControlBinding {
public:
    VTValueBinding(TContraptionForm& form, Control& control, const std::string& propertyName,
                   int notifierId)
        : VTPropertyControlBinding(form, propertyName, notifierId), control(control) {
        // Raise Max first when the new range lies above the old one, so Min never passes it.
        if (info.minimum > control.Max()) control.SetMax(info.maximum);
        control.SetMin(info.minimum);
        control.SetMax(info.maximum);
        hintWidth = measureHintWidth();
        control.OnChange = [this](Control&, double v) { changed(v); };
        control.OnMouseDown = [this](KDControl&, const KDMouseEvent& e) { mouseDown(e); };
        control.OnMouseUp = [this](KDControl&, const KDMouseEvent&) {
            this->form.hintWindow().hide();
        };
        auto* widget = dynamic_cast<QWidget*>(control.Host());
        if (widget && widget->parentWidget()) {
            readout = new VTValueReadout(widget->parentWidget());
            readout->setGeometry(form.readoutPlace(*widget));
            readout->onTyped = [this](const std::string& text) { typed(text); };
            readout->show();
            control.OnDblClick = [this](KDControl&) {
                if (readout) readout->beginTyping();
            };
        }
    }
    ~VTValueBinding() override {
        control.OnChange = nullptr;
        control.OnMouseDown = nullptr;
        control.OnMouseUp = nullptr;
        control.OnDblClick = nullptr;
        if (readout) readout->onTyped = nullptr;
    }

    void updateControl() override {
        const double v = VTPropertyValue::get(property);
        control.SetValue(v);
        showValue(v);
    }

    Control& control;
    int hintWidth = 0;
    // Owned by the form's client area, as the control is.
    QPointer<VTValueReadout> readout;

private:
    void showValue(double v) {
        if (readout) readout->showValue(formatValue(v));
    }

    void changed(double v) {
        if (updating()) return;
        VTPropertyValue::set(property, v);
        VTValueHintWindow& hint = form.hintWindow();
        if (hint.isShowing()) hint.update(formatValue(v));
        showValue(VTPropertyValue::get(property));
        afterUserChange();
    }

    // A typed value, limited to the property's range; a text without a number changes nothing.
    void typed(const std::string& text) {
        const std::optional<double> v = VTTypedValue::parse(info.units, text);
        if (!v || propertyIndex < 0) {
            showValue(VTPropertyValue::get(property));
            return;
        }
        VTPropertyValue::set(property, std::clamp(*v, info.minimum, info.maximum));
        refresh();
        afterUserChange();
    }

    void mouseDown(const KDMouseEvent& e) {
        if (e.button == KDMouseButton::Left) {
            form.hintWindow().show(screenRect(control),
                                   formatValue(VTPropertyValue::get(property)), hintWidth);
        } else if (e.button == KDMouseButton::Right) {
            form.popupParameterMenu(screenPoint(control, e.x, e.y), propertyIndex);
        }
    }
};
