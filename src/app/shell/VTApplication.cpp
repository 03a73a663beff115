// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/VTApplication.h"

#include <QIcon>
#include <QLocale>
#include <clocale>
#include <exception>
#include <string>

#include "VTVersion.h"
#include "platform/VTDesktopFiles.h"
#include "platform/VTMessageBox.h"

VTApplication::VTApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(kTitle);
    setApplicationDisplayName(kTitle);
    setApplicationVersion(VANTREL_VERSION);
    setOrganizationName("Harlowfen");
    // Wayland matches the windows to the desktop entry by this name.
    setDesktopFileName(VTDesktopFiles::kAppId);
    setWindowIcon(applicationIcon());
    useDecimalPoint();
}

QIcon VTApplication::applicationIcon() {
    QIcon drawn;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        drawn.addFile(QString(":/icons/vantrel-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme("vantrel", drawn);
}

void VTApplication::useDecimalPoint() {
    std::setlocale(LC_NUMERIC, "C");
    // The user's language stays for everything but numbers; Qt keeps one locale for all, so
    // the numbers win: a point, and no thousands separator that a field could not read back.
    QLocale numbers = QLocale::c();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(numbers);
}

void VTApplication::showException(const char* what) {
    std::string text = what && *what ? what : "An unexpected error occurred.";
    VTMessageBox::show(text, kTitle, VTMessageButtons::Ok, VTMessageIcon::Stop);
}

bool VTApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showException(e.what());
    } catch (...) {
        showException(nullptr);
    }
    return false;
}
