// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTCheckBoxBinding.h"

#include <QCheckBox>

#include "editors/TContraptionForm.h"
#include "editors/VTPropertyValue.h"

// The lambdas capture this, so the destructor must cut both connections before the binding goes
// away while the check box may still live on.
VTCheckBoxBinding::VTCheckBoxBinding(TContraptionForm& form, QCheckBox& control,
                                     const std::string& propertyName, bool checkedMeans,
                                     int notifierId)
    : VTPropertyControlBinding(form, propertyName, notifierId),
      control(control),
      checkedMeans(checkedMeans) {
    // Only the user's clicks arrive here; setChecked from updateControl does not click.
    clickConnection_ = QObject::connect(&control, &QCheckBox::clicked, [this] { clicked(); });
    // With this policy a right-click emits customContextMenuRequested instead of showing Qt's
    // default menu; the next connection turns that signal into the form's parameter menu.
    control.setContextMenuPolicy(Qt::CustomContextMenu);
    menuConnection_ =
        QObject::connect(&control, &QWidget::customContextMenuRequested, [this](QPoint p) {
            // The point arrives in the check box's own coordinates and is mapped to the screen so
            // the menu opens under the pointer.
            this->form.popupParameterMenu(this->control.mapToGlobal(p), propertyIndex);
        });
}

VTCheckBoxBinding::~VTCheckBoxBinding() {
    QObject::disconnect(clickConnection_);
    QObject::disconnect(menuConnection_);
}

void VTCheckBoxBinding::updateControl() {
    // Any nonzero stored value counts as true, not just 1.0.
    const bool value = VTPropertyValue::get(property) != 0.0;
    // With checkedMeans false and a true property the box is unticked; with checkedMeans true it
    // mirrors the property.
    control.setChecked(value ? checkedMeans : !checkedMeans);
}

void VTCheckBoxBinding::clicked() {
    if (updating()) return;
    const bool checked = control.isChecked();
    // With checkedMeans false, ticking the box writes 0.0 and unticking it writes 1.0.
    VTPropertyValue::set(property, (checked ? checkedMeans : !checkedMeans) ? 1.0 : 0.0);
    afterUserChange();
}
