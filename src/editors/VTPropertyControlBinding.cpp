// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTPropertyControlBinding.h"

#include <QWidget>

#include "contraptions/VTContraption.h"
#include "editors/TContraptionForm.h"
#include "editors/VTValueHintWindow.h"
#include "params/SGBoolProperty.h"
#include "params/SGPropertyUnits.h"
#include "params/SGTextIO.h"
#include "ui/KDControl.h"

namespace {

// The one info that every binding without a property refers to; as a function-local static it
// outlives every binding that keeps a reference to it.
const SGPropertyInfo& nullInfo() {
    static const SGPropertyInfo info("", nullptr, 0.0, 0.0);
    return info;
}

// The result of indexOf is used only when it lies in 0..count-1; any other result, such as for a
// name the table lacks, becomes -1.
int indexIn(SGPropertyTable& table, const std::string& name) {
    const int index = table.indexOf(name);
    return index >= 0 && index < table.count() ? index : -1;
}

}  // namespace

// Looks the name up once and hands over to the index constructor, which checks the index again and
// picks the property and info from it.
VTPropertyControlBinding::VTPropertyControlBinding(TContraptionForm& form,
                                                   const std::string& propertyName, int notifierId)
    : VTPropertyControlBinding(
          form, indexIn(form.contraption().processor().propertyTable(), propertyName), notifierId) {
}

// property and info are references and must be bound here: an index out of range binds them to
// SGNullProperty and nullInfo, so later reads and writes need no check. Members start in
// declaration order, so propertyIndex is settled before property and info read it.
VTPropertyControlBinding::VTPropertyControlBinding(TContraptionForm& form, int index,
                                                   int notifierId)
    : notifierId(notifierId),
      propertyIndex(index >= 0 && index < form.contraption().processor().propertyTable().count()
                        ? index
                        : -1),
      form(form),
      property(propertyIndex >= 0
                   ? form.contraption().processor().propertyTable().property(propertyIndex)
                   : static_cast<SGProperty&>(SGNullProperty)),
      info(propertyIndex >= 0 ? form.contraption().processor().propertyTable().info(propertyIndex)
                              : nullInfo()) {}

// The flag is saved and restored rather than cleared, so a refresh nested in another refresh or in
// a change handler leaves the outer one still ignoring echoes.
void VTPropertyControlBinding::refresh() {
    const bool was = updating_;
    updating_ = true;
    updateControl();
    updating_ = was;
}

void VTPropertyControlBinding::afterUserChange() {
    if (notifierId != 0) form.callNotifier(notifierId);
    form.userEdited();
}

std::string VTPropertyControlBinding::formatValue(double v) const {
    return info.units ? info.units->format(v) : SGTextIO::formatFixed(v, 2);
}

// With units, the units pick the sample text for the whole range; without them, the two-decimal
// text of the maximum is measured.
int VTPropertyControlBinding::measureHintWidth() const {
    const std::string sample =
        info.units ? info.units->sampleText(info.minimum, info.maximum) : formatValue(info.maximum);
    return form.hintWindow().textWidth(sample);
}

// A control hosted in a QWidget gets its widget's global position; otherwise the rectangle falls
// back to the origin with the control's own size.
QRect VTPropertyControlBinding::screenRect(const KDControl& control) {
    if (auto* w = dynamic_cast<QWidget*>(control.Host()))
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    return QRect(0, 0, control.Width(), control.Height());
}

// The same mapping for a point in control coordinates; without a widget host the point comes back
// unchanged.
QPoint VTPropertyControlBinding::screenPoint(const KDControl& control, int x, int y) {
    if (auto* w = dynamic_cast<QWidget*>(control.Host())) return w->mapToGlobal(QPoint(x, y));
    return {x, y};
}
