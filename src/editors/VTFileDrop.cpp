// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTFileDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

VTFileDrop::VTFileDrop(QWidget& target, std::string extension, Dropped dropped)
    : QObject(&target), extension_(std::move(extension)), dropped_(std::move(dropped)) {}

VTFileDrop* VTFileDrop::install(QWidget& target, std::string extension, Dropped dropped) {
    auto* drop = new VTFileDrop(target, std::move(extension), std::move(dropped));
    target.setAcceptDrops(true);
    target.installEventFilter(drop);
    return drop;
}

std::optional<std::string> VTFileDrop::fileOf(const QMimeData* data, std::string_view extension) {
    if (!data || !data->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
    const QString path = urls.front().toLocalFile();
    if (!path.endsWith(QString::fromUtf8(extension.data(), qsizetype(extension.size())),
                       Qt::CaseInsensitive))
        return std::nullopt;
    return path.toStdString();
}

bool VTFileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!fileOf(drag->mimeData(), extension_)) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<std::string> file = fileOf(drop->mimeData(), extension_);
            if (!file) return false;
            drop->acceptProposedAction();
            // The drag's source waits for the answer; the file is taken once it has it, so a
            // question the drop leads to (save the changes?) does not hold up the desktop.
            QMetaObject::invokeMethod(
                this, [this, path = *file] { dropped_(path); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}
