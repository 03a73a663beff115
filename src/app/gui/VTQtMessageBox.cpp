// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/VTQtMessageBox.h"

#include <QMessageBox>

namespace {

// Stop becomes Qt's Critical icon; None, like any value the switch does not match, falls through
// to NoIcon.
QMessageBox::Icon toQt(VTMessageIcon icon) {
    switch (icon) {
        case VTMessageIcon::Warning:
            return QMessageBox::Warning;
        case VTMessageIcon::Stop:
            return QMessageBox::Critical;
        case VTMessageIcon::Information:
            return QMessageBox::Information;
        case VTMessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Ok, and any value not matched, gives the single Ok button; Cancel joins Yes and No only for
// YesNoCancel.
QMessageBox::StandardButtons toQt(VTMessageButtons buttons) {
    switch (buttons) {
        case VTMessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case VTMessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case VTMessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

}  // namespace

// Runs the box modally over parent_, which may be null, then turns the standard button that was
// pressed back into the program's answer.
VTMessageAnswer VTQtMessageBox::ask(const std::string& text, const std::string& caption,
                                    VTMessageButtons buttons, VTMessageIcon icon) {
    QMessageBox box(toQt(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    toQt(buttons), parent_);
    // exec returns the button pressed; closing the box without one can give a value outside these
    // cases, which falls to the default below.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return VTMessageAnswer::Yes;
        case QMessageBox::No:
            return VTMessageAnswer::No;
        case QMessageBox::Cancel:
            return VTMessageAnswer::Cancel;
        case QMessageBox::Ok:
            return VTMessageAnswer::Ok;
        default:
            break;
    }
    // Closing the box by its title bar is the safest answer the buttons offer.
    if (buttons == VTMessageButtons::YesNoCancel) return VTMessageAnswer::Cancel;
    if (buttons == VTMessageButtons::YesNo) return VTMessageAnswer::No;
    return VTMessageAnswer::Ok;
}
