// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/KDQtPatcherWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace {

// The steps of Ctrl+wheel and of zooming in and out, as browsers and canvases step.
constexpr std::array<int, 16> kSteps = {25,  33,  50,  67,  75,  80,  90,  100,
                                        110, 125, 150, 175, 200, 250, 300, 400};

// The zoom `steps` steps up (or down, when negative) from any zoom.
int stepZoom(int zoom, int steps) {
    // upper_bound finds the first step above zoom, and the largest step is the ceiling: 100 gives
    // 110, 105 gives 110, and 400 stays 400.
    for (; steps > 0; --steps) {
        auto next = std::upper_bound(kSteps.begin(), kSteps.end(), zoom);
        zoom = next == kSteps.end() ? kSteps.back() : *next;
    }
    for (; steps < 0; ++steps) {
        // lower_bound finds the first step not below zoom, and the one before it is the largest
        // step below: 105 gives 100, 110 gives 100, and 25 stays 25; any zoom under 25 also gives
        // 25.
        auto next = std::lower_bound(kSteps.begin(), kSteps.end(), zoom);
        zoom = next == kSteps.begin() ? kSteps.front() : *std::prev(next);
    }
    return zoom;
}

// Returns only URLs that name local files; a null mime data, or one without URLs, gives an empty
// list.
QStringList localFiles(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile());
    return paths;
}

}  // namespace

KDQtPatcherWidget::KDQtPatcherWidget(QWidget* parent)
    : KDQtScrollingCanvasWidget(std::make_unique<KDPatcherPanel>(), parent) {
    // The filter sees the viewport's events before the viewport's control does, and whatever
    // ViewportEvent takes never reaches the control.
    Viewport()->installEventFilter(this);
    Viewport()->setAcceptDrops(true);
}

KDPoint KDQtPatcherWidget::ToPanel(QPoint p) const { return Viewport()->ToControl(p); }

QPoint KDQtPatcherWidget::ToViewport(KDPoint p) const { return Viewport()->ToWidget(p); }

void KDQtPatcherWidget::SetZoom(int percent) {
    // Without an anchor, the centre of the viewport is kept in place.
    SetZoom(percent, QPoint(Viewport()->width() / 2, Viewport()->height() / 2));
}

void KDQtPatcherWidget::SetZoom(int percent, QPoint anchor) {
    percent = std::clamp(percent, kMinZoom, kMaxZoom);
    // Clamping comes first, so a request beyond the limits while already at that limit changes
    // nothing and does not call OnZoomChanged.
    if (percent == zoom_) return;
    const double before = zoom_ / 100.0, after = percent / 100.0;
    zoom_ = percent;
    Viewport()->SetScale(after);
    // The content scrolls by moving: shift it so the anchor shows the same panel point.
    const int dx = int(std::lround(anchor.x() / after - anchor.x() / before));
    const int dy = int(std::lround(anchor.y() / after - anchor.y() / before));
    KDPatcherPanel& panel = Panel();
    if (dx != 0 || dy != 0) panel.ScrollBy(dx, dy);
    // SetScale has resized the panel to the viewport's size in panel pixels, so the scroll extent
    // is recomputed.
    panel.UpdateExtent();
    if (OnZoomChanged) OnZoomChanged(zoom_);
}

void KDQtPatcherWidget::ZoomIn() { SetZoom(stepZoom(zoom_, 1)); }

void KDQtPatcherWidget::ZoomOut() { SetZoom(stepZoom(zoom_, -1)); }

bool KDQtPatcherWidget::eventFilter(QObject* watched, QEvent* e) {
    // Only events that ViewportEvent takes stop here; all others go on to the base class filter
    // and then to the viewport.
    if (watched == Viewport() && ViewportEvent(e)) return true;
    return KDQtScrollingCanvasWidget::eventFilter(watched, e);
}

bool KDQtPatcherWidget::ViewportEvent(QEvent* e) {
    switch (e->type()) {
        case QEvent::Wheel: {
            auto* w = static_cast<QWheelEvent*>(e);
            // A wheel without Ctrl is left to the panel, which scrolls with it.
            if (!(w->modifiers() & Qt::ControlModifier)) return false;
            // Fine-grained wheels send parts of a notch: they add up to whole steps.
            wheelRest_ += w->angleDelta().y();
            // Integer division keeps the remainder's sign: two moves of +60 make one notch, and
            // -130 makes -1 notch with -10 left over. The wheel is taken even when no whole notch
            // has built up yet.
            const int notches = wheelRest_ / 120;
            wheelRest_ -= notches * 120;
            // Zooms about the mouse position.
            if (notches != 0) SetZoom(stepZoom(zoom_, notches), w->position().toPoint());
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(e);
            // A double click starts a pan too, so a quick second middle press still drags.
            if (m->button() != Qt::MiddleButton) return false;
            panning_ = true;
            panFrom_ = m->position().toPoint();
            Viewport()->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        case QEvent::Leave:
            // On leaving, MouseInView returns no point.
            mouse_.reset();
            return false;
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            // The position is recorded on every move, including the moves left to the panel.
            mouse_ = m->position().toPoint();
            if (!panning_) return false;
            // Whole panel pixels only; the rest waits for the next move.
            const KDPoint from = ToPanel(panFrom_), to = ToPanel(m->position().toPoint());
            const int dx = to.x - from.x, dy = to.y - from.y;
            if (dx != 0 || dy != 0) {
                Panel().ScrollBy(dx, dy);
                panFrom_ += QPoint(int(std::lround(dx * zoom_ / 100.0)),
                                   int(std::lround(dy * zoom_ / 100.0)));
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            // Ends a pan only when one is running, and recomputes the extent once here rather than
            // on every move.
            if (m->button() != Qt::MiddleButton || !panning_) return false;
            panning_ = false;
            Viewport()->unsetCursor();
            Panel().UpdateExtent();
            return true;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            const QString text = k->text();
            // Only a letter or digit without Ctrl, Alt or Meta counts as typing, and only when
            // OnTyping is set; other keys reach the panel.
            if (!OnTyping || text.isEmpty() || !text.at(0).isLetterOrNumber() ||
                (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                return false;
            OnTyping(text);
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDragMoveEvent*>(e);
            const QStringList paths = localFiles(d->mimeData());
            // Checked again on each drag move, so AcceptsFiles can refuse files while they are
            // dragged over the view.
            if (paths.isEmpty() || !AcceptsFiles || !AcceptsFiles(paths)) return false;
            d->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            const QStringList paths = localFiles(d->mimeData());
            if (paths.isEmpty() || !AcceptsFiles || !AcceptsFiles(paths)) return false;
            d->acceptProposedAction();
            // The drop point is given in panel pixels, so it holds at any zoom.
            if (OnFilesDropped) OnFilesDropped(paths, ToPanel(d->position().toPoint()));
            return true;
        }
        default:
            return false;
    }
}
