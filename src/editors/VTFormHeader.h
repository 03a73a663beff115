// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QWidget>
#include <utility>
#include <vector>

#include "ui/KDFlatButton.h"
#include "ui/qt/KDQtHosted.h"

class TContraptionForm;
class VTPresetButton;

// The header strip of an editor window: the instance name at the left, and at the right a
// 72-pixel group with the preset, help and close buttons. Pressing the strip (or the name, or
// the group around the buttons) and dragging moves the window. A window wider than the part
// the pane shows of it keeps the group at the right edge of what shows, so the buttons stay
// within reach.
class VTFormHeader : public QWidget {
public:
    static constexpr int kHeight = 17;
    static constexpr int kControlsWidth = 72;

    explicit VTFormHeader(TContraptionForm& form);

    QLabel& label() const { return *label_; }
    VTPresetButton& presetButton() const { return *preset_; }
    KDQtHosted<KDFlatButton>& helpButton() const { return *help_; }
    KDQtHosted<KDFlatButton>& closeButton() const { return *close_; }
    // Another button of the group, `offset` pixels into it (the free place at its left).
    void addToGroup(QWidget* button, int offset);
    // Where the group begins, in the header's coordinates.
    int groupLeft() const { return groupLeft_; }
    // Places the group again: after the window moved or resized, or the pane scrolled or
    // resized. `visible` is the part of the window the pane shows, in the window's coordinates
    // (null: all of it).
    void placeGroup(const QRect& visible);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TContraptionForm& form_;
    QLabel* label_;
    VTPresetButton* preset_;
    KDQtHosted<KDFlatButton>* help_;
    KDQtHosted<KDFlatButton>* close_;
    std::vector<std::pair<QWidget*, int>> extras_;
    QRect visible_;
    int groupLeft_ = 0;
    bool dragging_ = false;
};
