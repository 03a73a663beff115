// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTFileDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <algorithm>

VTFileDrop::VTFileDrop(QWidget& target, Extensions extensions, Dropped dropped)
    : QObject(&target), extensions_(std::move(extensions)), dropped_(std::move(dropped)) {}

VTFileDrop* VTFileDrop::install(QWidget& target, Extensions extensions, Dropped dropped) {
    // The constructor is private, so install is the only way to make one; the caller gets a
    // pointer it must not delete.
    auto* drop = new VTFileDrop(target, std::move(extensions), std::move(dropped));
    // Without this the widget receives no drag or drop events for the filter to see.
    target.setAcceptDrops(true);
    target.installEventFilter(drop);
    return drop;
}

bool VTFileDrop::hasExtension(std::string_view name, const Extensions& extensions) {
    // The size is passed explicitly because a string_view need not end in a null character.
    const QString path = QString::fromUtf8(name.data(), qsizetype(name.size()));
    return std::any_of(extensions.begin(), extensions.end(), [&path](const std::string& e) {
        // A plain suffix test in any letter case: "Take.WAV" matches ".wav".
        return path.endsWith(QString::fromStdString(e), Qt::CaseInsensitive);
    });
}

std::optional<std::string> VTFileDrop::fileOf(const QMimeData* data, const Extensions& extensions) {
    // Null data, or data without URLs such as dragged text, gives none.
    if (!data || !data->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data->urls();
    // Several files at once, or a URL that is not a local file, give none.
    if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
    const std::string path = urls.front().toLocalFile().toStdString();
    if (!hasExtension(path, extensions)) return std::nullopt;
    return path;
}

bool VTFileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Returning false passes the event on to the widget, which does not accept it, so the
            // pointer shows that no drop is possible here.
            if (!fileOf(drag->mimeData(), extensions_)) return false;
            // Accepting on every move as well as on entry keeps the drop allowed while the pointer
            // travels over the widget.
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<std::string> file = fileOf(drop->mimeData(), extensions_);
            if (!file) return false;
            drop->acceptProposedAction();
            // The drag's source waits for the answer; the file is taken once it has it, so a
            // question the drop leads to (save the changes?) does not hold up the desktop.
            QMetaObject::invokeMethod(
                this, [this, path = *file] { dropped_(path); }, Qt::QueuedConnection);
            return true;
        }
        default:
            // Every other event goes to QObject's filter, which filters nothing, so the widget
            // handles it as usual.
            return QObject::eventFilter(watched, event);
    }
}
