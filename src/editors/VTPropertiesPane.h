// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/qt/KDQtPatternedScrollBox.h"

class TContraptionForm;

// The properties pane: the patterned scroll box in which the contraption editor windows live.
// Its content grows to hold every window (and at least fills the view), so a window dragged
// right or down can be scrolled to.
class VTPropertiesPane : public KDQtPatternedScrollBox {
public:
    explicit VTPropertiesPane(QWidget* parent = nullptr);
    // Windows still open are taken out of the pane first: their contraptions own them, not
    // the pane.
    ~VTPropertiesPane() override;

    QWidget* content() const { return content_; }
    // The scroll offsets: how far the content is scrolled right and down.
    QPoint scrollOffset() const;
    void setScrollOffset(QPoint offset);

    // Sizes the content to its windows; called when a window moves, resizes or closes.
    void fitContent();
    void formClosed(TContraptionForm* form);

    // Where a new window of that size goes when the document kept no place for it, in content
    // coordinates on a grid of `grid` pixels: the first place in view that no window covers,
    // row by row; when the view is full, one step down and right of the window opened last,
    // and further until it covers no other window's header.
    QPoint freePlace(QSize size, int grid) const;
    // A place near `place` where a window covers no other window's header and no other covers
    // its own: `place` itself when it is clear, otherwise moved down a header's height (on the
    // grid) at a time. `self` is left out of the windows compared.
    QPoint clearOfHeaders(const QRect& place, int grid, const QWidget* self) const;
    // A window just opened in the pane: the next cascade starts from it.
    void formOpened(QWidget* form) { lastOpened_ = form; }
    // Tells every window in the pane where the view now shows it.
    void placeHeaderGroups();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* content_;
    QPointer<QWidget> lastOpened_;
};
