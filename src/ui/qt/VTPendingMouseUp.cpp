// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/VTPendingMouseUp.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <chrono>
#include <thread>

namespace {

// Only the first left-button release is taken; every event after that, and every other event
// before it, passes on.
class MouseUpEater : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (eaten || event->type() != QEvent::MouseButtonRelease) return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        eaten = true;
        return true;
    }
    bool eaten = false;
};

}  // namespace

// The filter sits on the application so it sees the release whatever widget it is meant for; the
// loop stops early once it has been eaten, and the stack filter is removed before returning.
void swallowPendingMouseUp() {
    QApplication* app = qApp;
    if (!app) return;
    MouseUpEater eater;
    app->installEventFilter(&eater);
    for (int attempt = 0; attempt < 10 && !eater.eaten; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Only input already queued; nothing the user does meanwhile is taken.
        QApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    }
    app->removeEventFilter(&eater);
}
