// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/plugins/VTPluginEditorIdle.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Subscriber {
    QObject* owner;
    std::function<void()> tick;
};

std::vector<Subscriber>& subscriberList() {
    static std::vector<Subscriber> list;
    return list;
}

void tickAll();

// Made on first use and owned by the application, so it goes with it.
QTimer& timer() {
    static QTimer* t = [] {
        auto* made = new QTimer(QCoreApplication::instance());
        made->setInterval(VTPluginEditorIdle::kInterval);
        QObject::connect(made, &QTimer::timeout, made, [] { tickAll(); });
        return made;
    }();
    return *t;
}

bool subscribed(const QObject* owner) {
    const auto& list = subscriberList();
    return std::any_of(list.begin(), list.end(),
                       [owner](const Subscriber& s) { return s.owner == owner; });
}

void tickAll() {
    // A tick may close windows, its own or others: work on a copy and skip the ones gone.
    const std::vector<Subscriber> copy = subscriberList();
    for (const Subscriber& s : copy)
        if (subscribed(s.owner)) s.tick();
}

}  // namespace

void VTPluginEditorIdle::add(QObject* owner, std::function<void()> tick) {
    remove(owner);
    subscriberList().push_back({owner, std::move(tick)});
    if (!timer().isActive()) timer().start();
}

void VTPluginEditorIdle::remove(QObject* owner) {
    auto& list = subscriberList();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [owner](const Subscriber& s) { return s.owner == owner; }),
               list.end());
    if (list.empty() && QCoreApplication::instance()) timer().stop();
}

int VTPluginEditorIdle::subscribers() { return static_cast<int>(subscriberList().size()); }
