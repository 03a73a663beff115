// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTMidiControllerFactory.h"

#include "contraptions/VTContraption.h"
#include "contraptions/VTPropControllerTable.h"
#include "control/VTBoolPropController.h"
#include "control/VTMidiControlServer.h"
#include "control/VTPresetPropController.h"
#include "control/VTRangePropController.h"
#include "control/VTScaledPropController.h"

// Builds the preset controller bound to the given table and to the server this factory was
// constructed with.
std::unique_ptr<VTPropertyController> VTMidiControllerFactory::createPresetController(
    VTPropControllerTable& table) {
    return std::make_unique<VTPresetPropController>(table, *server_);
}

// Returns null for an index outside the contraption's property table. It also returns null for any
// type code other than bool, integer, double and range, so callers must handle a missing
// controller.
std::unique_ptr<VTPropertyController> VTMidiControllerFactory::createPropertyController(
    VTPropControllerTable& table, int index) {
    // Indices count within the property table of the table's contraption's processor, so the
    // bounds check below is against that same table.
    SGPropertyTable& properties = table.contraption().processor().propertyTable();
    if (index < 0 || index >= properties.count()) return nullptr;
    SGProperty& property = properties.property(index);
    const SGPropertyInfo& info = properties.info(index);
    // The class follows the type code; a property object of another class under that code
    // (none exists) gets no controller rather than a wrong one.
    switch (property.typeCode()) {
        case SGProperty::BoolType:
            if (auto* p = dynamic_cast<SGBoolProperty*>(&property))
                return std::make_unique<VTBoolPropController>(table, *server_, index, *p);
            break;
        // Integer and double controllers take the property info's minimum and maximum unchanged;
        // only the range controller narrows them to float.
        case SGProperty::IntType:
            if (auto* p = dynamic_cast<SGIntProperty*>(&property))
                return std::make_unique<VTIntegerPropController>(table, *server_, index, *p,
                                                                 info.minimum, info.maximum);
            break;
        case SGProperty::DoubleType:
            if (auto* p = dynamic_cast<SGDoubleProperty*>(&property))
                return std::make_unique<VTDoublePropController>(table, *server_, index, *p,
                                                                info.minimum, info.maximum);
            break;
        case SGProperty::RangeType:
            if (auto* p = dynamic_cast<SGRangeProperty*>(&property))
                return std::make_unique<VTRangePropController>(table, *server_, index, *p,
                                                               static_cast<float>(info.minimum),
                                                               static_cast<float>(info.maximum));
            break;
        default:
            break;
    }
    return nullptr;
}

// A function-local static is built on the first call with the global control server and lives to
// program exit. Every call returns that one object.
VTMidiControllerFactory& VTMidiControllerFactory::global() {
    static VTMidiControllerFactory factory(VTMidiControlServer::global());
    return factory;
}

// Passes a pointer to the one static factory, so the pointer stays valid for as long as the base
// class keeps it.
void VTMidiControllerFactory::install() { VTPropertyControllerFactory::install(&global()); }
