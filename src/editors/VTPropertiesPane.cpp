// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTPropertiesPane.h"

#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "editors/TContraptionForm.h"
#include "editors/VTFormHeader.h"

namespace {
// Room kept right of and below the last window.
constexpr int kMargin = 10;
}  // namespace

VTPropertiesPane::VTPropertiesPane(QWidget* parent) : KDQtPatternedScrollBox(parent) {
    content_ = new QWidget;
    SetContent(content_);
    // The content keeps the size fitContent gives it instead of following the view, so the scroll
    // bars can reach every window.
    setWidgetResizable(false);
    fitContent();
    // Windows wider than the view keep their header buttons where the view shows them.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { placeHeaderGroups(); });
}

void VTPropertiesPane::placeHeaderGroups() {
    // openForms covers every pane, so only the forms shown in this pane are touched.
    for (TContraptionForm* form : TContraptionForm::openForms())
        if (form->pane() == this) form->placeHeaderGroup();
}

VTPropertiesPane::~VTPropertiesPane() {
    for (TContraptionForm* form : TContraptionForm::openForms()) {
        if (form->pane() != this) continue;
        // Each form is detached, hidden and unparented so that deleting the pane's content widget
        // does not delete the forms with it.
        form->attachToPane(nullptr);
        form->hide();
        form->setParent(nullptr);
    }
}

QPoint VTPropertiesPane::scrollOffset() const {
    // The scroll bar values are the content coordinates of the view's top-left corner.
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void VTPropertiesPane::setScrollOffset(QPoint offset) {
    horizontalScrollBar()->setValue(offset.x());
    verticalScrollBar()->setValue(offset.y());
}

void VTPropertiesPane::fitContent() {
    // Starting from the viewport's size keeps the content at least as large as the view.
    QRect used(0, 0, viewport()->width(), viewport()->height());
    for (QWidget* child : content_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden()) used = used.united(child->geometry().adjusted(0, 0, kMargin, kMargin));
    const QSize size(used.right() + 1, used.bottom() + 1);
    // Resizing only on a change avoids a needless resize and layout pass.
    if (content_->size() != size) content_->resize(size);
}

namespace {
// Negative values clamp to 0; roundUp(23, 10) is 30 and roundUp(30, 10) stays 30.
int roundUp(int v, int grid) { return (std::max(v, 0) + grid - 1) / grid * grid; }
}  // namespace

QPoint VTPropertiesPane::freePlace(QSize size, int grid) const {
    // A grid of zero or less is treated as 1, which also keeps roundUp from dividing by zero.
    grid = std::max(grid, 1);
    std::vector<QRect> windows;
    for (QWidget* child : content_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden()) windows.push_back(child->geometry());
    auto covers = [&](const QRect& r) {
        return std::any_of(windows.begin(), windows.end(),
                           [&](const QRect& w) { return w.intersects(r); });
    };

    // The first free place in view, trying the view's corner and the places right of and
    // below each window.
    const QRect view(scrollOffset(), viewport()->size());
    std::vector<int> xs{roundUp(view.left(), grid)}, ys{roundUp(view.top(), grid)};
    for (const QRect& w : windows) {
        // With grid 10, a window whose right edge is 209 gives a candidate at roundUp(220, 10) =
        // 220, leaving one grid step of gap.
        xs.push_back(roundUp(w.right() + 1 + grid, grid));
        ys.push_back(roundUp(w.bottom() + 1 + grid, grid));
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (int y : ys) {
        // A row is skipped when it lies above the view, or when it is not the lowest candidate and
        // the window would run past the view's bottom.
        if (y < view.top() || (y > ys.front() && y + size.height() > view.bottom() + 1)) continue;
        for (int x : xs) {
            if (x < view.left() || (x > xs.front() && x + size.width() > view.right() + 1))
                continue;
            const QRect place(QPoint(x, y), size);
            // Rows are tried top to bottom and places left to right, so the first place that
            // overlaps no window is the highest, then leftmost.
            if (!covers(place)) return place.topLeft();
        }
    }

    // The view is full: cascade, never over another window's header.
    const int step = roundUp(VTFormHeader::kHeight + 1, grid);
    QPoint at = lastOpened_ && !lastOpened_->isHidden() ? lastOpened_->pos()
                                                        : QPoint(xs.front(), ys.front());
    auto overHeader = [&](const QRect& r) {
        return std::any_of(windows.begin(), windows.end(), [&](const QRect& w) {
            return QRect(w.topLeft(), QSize(w.width(), VTFormHeader::kHeight)).intersects(r);
        });
    };
    for (int tries = 0; tries < 1000; ++tries) {
        at += QPoint(step, step);
        // After 1000 tries the last position is returned even when it still lies over a header.
        if (!overHeader(QRect(at, size))) break;
    }
    return at;
}

QPoint VTPropertiesPane::clearOfHeaders(const QRect& place, int grid, const QWidget* self) const {
    grid = std::max(grid, 1);
    std::vector<QRect> windows;
    for (QWidget* child : content_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != self && !child->isHidden()) windows.push_back(child->geometry());
    auto header = [](const QRect& w) {
        return QRect(w.topLeft(), QSize(w.width(), VTFormHeader::kHeight));
    };
    auto clashes = [&](const QRect& r) {
        return std::any_of(windows.begin(), windows.end(), [&](const QRect& w) {
            // Checked both ways: the place must not cover another window's header, and its own
            // header must not lie over another window.
            return header(w).intersects(r) || header(r).intersects(w);
        });
    };
    const int step = roundUp(VTFormHeader::kHeight + 1, grid);
    QRect at = place;
    // Only moves down by the step, and keeps the last try's position after 1000 attempts.
    for (int tries = 0; tries < 1000 && clashes(at); ++tries) at.translate(0, step);
    return at.topLeft();
}

// Closing a form can free room at the right or the bottom, so the content may shrink.
void VTPropertiesPane::formClosed(TContraptionForm*) { fitContent(); }

void VTPropertiesPane::resizeEvent(QResizeEvent* e) {
    KDQtPatternedScrollBox::resizeEvent(e);
    // A larger view can grow the content, and the visible part of each window changes, so the
    // header groups are placed again.
    fitContent();
    placeHeaderGroups();
}
