// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QStringList>
#include <functional>
#include <optional>

#include "ui/KDPatcherPanel.h"
#include "ui/qt/KDQtScrollingCanvasWidget.h"

// The patcher panel in a scrolling frame, with the view's own gestures: Ctrl+wheel zooms
// about the mouse between 25% and 400%, the middle button drags the view, and files dragged
// in are offered to the owner. The panel works in its own pixels throughout, so its hit tests
// need no knowledge of the zoom; the viewport scales its drawing and the input's points.
class KDQtPatcherWidget : public KDQtScrollingCanvasWidget {
public:
    static constexpr int kMinZoom = 25;
    static constexpr int kMaxZoom = 400;

    explicit KDQtPatcherWidget(QWidget* parent = nullptr);

    KDPatcherPanel& Panel() const { return static_cast<KDPatcherPanel&>(Canvas()); }

    // In percent.
    int Zoom() const { return zoom_; }
    // Limited to kMinZoom ... kMaxZoom. The panel point under `anchor` (viewport pixels) stays
    // where it is; without one, the view's centre does.
    void SetZoom(int percent);
    void SetZoom(int percent, QPoint anchor);
    void ZoomIn();
    void ZoomOut();

    // Where the mouse rests on the view (viewport pixels), when it does.
    std::optional<QPoint> MouseInView() const { return mouse_; }

    // Viewport pixels to panel pixels and back.
    KDPoint ToPanel(QPoint viewportPoint) const;
    QPoint ToViewport(KDPoint panelPoint) const;

    // Files dropped on the patcher (local paths) with the panel point of the drop; accepted
    // while dragged over only when `AcceptsFiles` says so for them.
    std::function<bool(const QStringList& paths)> AcceptsFiles;
    std::function<void(const QStringList& paths, KDPoint at)> OnFilesDropped;
    // Text typed on the patcher that no key of its own takes (the start of a search).
    std::function<void(const QString& text)> OnTyping;
    std::function<void(int percent)> OnZoomChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool ViewportEvent(QEvent* e);

    int zoom_ = 100;
    int wheelRest_ = 0;
    std::optional<QPoint> mouse_;
    bool panning_ = false;
    QPoint panFrom_;
};
