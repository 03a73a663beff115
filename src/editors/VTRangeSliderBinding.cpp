// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTRangeSliderBinding.h"

#include "editors/TContraptionForm.h"
#include "editors/VTValueHintWindow.h"
#include "params/SGRangeProperty.h"

VTRangeSliderBinding::VTRangeSliderBinding(TContraptionForm& form, KDRangeSlider& control,
                                           const std::string& propertyName, int notifierId)
    : VTPropertyControlBinding(form, propertyName, notifierId), control(control) {
    // Setting Max first when the new minimum lies above the slider's current maximum keeps Min
    // from passing Max: with old 0..1 and new 5..10, Max becomes 10, then Min 5, then Max 10
    // again.
    if (info.minimum > control.Max()) control.SetMax(info.maximum);
    control.SetMin(info.minimum);
    control.SetMax(info.maximum);
    hintWidth = measureHintWidth();
    // The handlers capture this, which is why the destructor clears them.
    control.OnChange = [this](KDRangeSlider&, double v0, double v1) { changed(v0, v1); };
    control.OnMouseDown = [this](KDControl&, const KDMouseEvent& e) { mouseDown(e); };
    // The hint shown on a left press is hidden on the release of any button.
    control.OnMouseUp = [this](KDControl&, const KDMouseEvent&) {
        this->form.hintWindow().hide();
    };
}

// Clears the handlers that capture this, so a control that outlives the binding cannot call into a
// destroyed one.
VTRangeSliderBinding::~VTRangeSliderBinding() {
    control.OnChange = nullptr;
    control.OnMouseDown = nullptr;
    control.OnMouseUp = nullptr;
}

// Only a range property is copied; any other, the null property included, leaves the control as it
// is.
void VTRangeSliderBinding::updateControl() {
    auto* range = dynamic_cast<SGRangeProperty*>(&property);
    if (!range) return;
    const SGFloatRange v = range->value();
    // The low thumb first, then the high one: the slider pushes the other thumb along when
    // one passes it, and this order ends with the range asked for either way.
    control.SetValue0(v.low);
    control.SetValue1(v.high);
    // The second SetValue0 puts the low thumb back if setting the high thumb moved it.
    control.SetValue0(v.low);
}

std::string VTRangeSliderBinding::hintText(double low, double high) const {
    // The "\r\n" splits the hint into two lines, with the high value on top.
    return formatValue(high) + "\r\n" + formatValue(low);
}

void VTRangeSliderBinding::changed(double value0, double value1) {
    // Echoes of refresh stop here, so a recalled value is not written back as an edit.
    if (updating()) return;
    // The slider gives doubles; the range property takes floats.
    if (auto* range = dynamic_cast<SGRangeProperty*>(&property))
        range->setValue(static_cast<float>(value0), static_cast<float>(value1));
    VTValueHintWindow& hint = form.hintWindow();
    // The hint is updated only while it is showing, that is during a left drag, so other changes
    // never pop it up.
    if (hint.isShowing()) hint.update(hintText(value0, value1));
    afterUserChange();
}

void VTRangeSliderBinding::mouseDown(const KDMouseEvent& e) {
    if (e.button == KDMouseButton::Left) {
        const auto* range = dynamic_cast<const SGRangeProperty*>(&property);
        // With no range property the hint shows 0 for both ends.
        const double low = range ? range->low() : 0.0;
        const double high = range ? range->high() : 0.0;
        form.hintWindow().show(screenRect(control), hintText(low, high), hintWidth);
    } else if (e.button == KDMouseButton::Right) {
        // A right press opens the parameter menu at the press point on screen, with the property
        // index, which is -1 when the binding has no property.
        form.popupParameterMenu(screenPoint(control, e.x, e.y), propertyIndex);
    }
}
