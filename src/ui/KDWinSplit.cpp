// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDWinSplit.h"

#include <algorithm>

#include "ui/KDBevel.h"

bool KDWinSplit::SetTargetControl(KDSplitTarget* target) {
    // A drag in progress is ended first, so it can never continue against a different target.
    if (splitting_) EndDrag();
    if (target) {
        const KDAlign a = target->Align();
        if (a == alLeft || a == alRight || a == alTop || a == alBottom) {
            target_ = target;
            align_ = a;
            SetCursor(Horizontal() ? KDCursor::SizeWE : KDCursor::SizeNS);
            return true;
        }
    }
    target_ = nullptr;
    // Clearing with null counts as success; a refused target returns false and still leaves no
    // target.
    return target == nullptr;
}

void KDWinSplit::TargetDestroyed(KDSplitTarget* target) {
    if (target != target_) return;
    if (splitting_) EndDrag();
    target_ = nullptr;
}

void KDWinSplit::SetMinTargetSize(int v) {
    v = std::max(v, 0);
    // When a maximum is set, the minimum is clipped to it.
    min_ = max_ != 0 ? std::min(v, max_) : v;
}

void KDWinSplit::SetMaxTargetSize(int v) {
    v = std::max(v, 0);
    // Zero means no maximum, and any other value is raised to at least the minimum: with a minimum
    // of 50, setting 30 stores 50.
    max_ = v != 0 ? std::max(v, min_) : 0;
}

int KDWinSplit::Limited(int size) const {
    size = std::max(size, min_);
    if (max_ != 0) size = std::min(size, max_);
    return size;
}

void KDWinSplit::MouseEnter() {
    if (target_) SetCursor(Horizontal() ? KDCursor::SizeWE : KDCursor::SizeNS);
}

void KDWinSplit::MouseDown(const KDMouseEvent& e) {
    // Only the left button alone starts a split.
    const unsigned others = ssRight | ssMiddle;
    if (e.button == KDMouseButton::Left && !(e.shift & others) && target_ && Enabled()) {
        // The begin handler runs before any drag state is set, so it still sees the size from
        // before the drag.
        if (OnBeginSplit) OnBeginSplit(*this);
        splitting_ = true;
        pressAlong_ = Horizontal() ? e.x : e.y;
        startSize_ = candidate_ = target_->TargetSize();
        lineOffset_ = 0;
        SetMouseCapture(true);
        Invalidate();
    }
    FireMouseDown(e);
}

void KDWinSplit::MouseMove(const KDMouseEvent& e) {
    if (splitting_ && target_) {
        if (OnMoveSplit) OnMoveSplit(*this);
        const int offset = (Horizontal() ? e.x : e.y) - pressAlong_;
        const bool growsWithOffset = align_ == alLeft || align_ == alTop;
        // A left or top pane grows as the bar moves right or down; a right pane starting at 120
        // shrinks to 90 after a drag of +30.
        const int size = startSize_ + (growsWithOffset ? offset : -offset);
        // Outside the limits the line stays at the last place allowed.
        if (size >= min_ && (max_ == 0 || size <= max_)) {
            candidate_ = size;
            lineOffset_ = offset;
            Invalidate();
        }
    }
    FireMouseMove(e);
}

void KDWinSplit::MouseUp(const KDMouseEvent& e) {
    if (e.button == KDMouseButton::Left && splitting_) {
        if (OnEndSplit) OnEndSplit(*this);
        // Limited catches the case where the drag started outside the limits and never moved
        // within them.
        const int size = Limited(candidate_);
        KDSplitTarget* target = target_;
        // The drag state is cleared before the pane is resized, so the target sees a splitter that
        // is no longer splitting.
        EndDrag();
        if (target) target->SetTargetSize(size);
    }
    FireMouseUp(e);
}

void KDWinSplit::EndDrag() {
    splitting_ = false;
    lineOffset_ = 0;
    SetMouseCapture(false);
    Invalidate();
}

void KDWinSplit::Paint(KDCanvas& c) {
    c.FillRect(ClientRect(), c.Sys(KDSysColor::BtnFace));
    if (Width() >= 3 && Height() >= 3) KDBevel::RaisedThin(c, ClientRect());
    // A grip of five dots across the middle, so that the bar reads as something to drag.
    const int across = Horizontal() ? Width() : Height();
    if (across < 5) return;
    const int along = Horizontal() ? Height() : Width();
    for (int i = -2; i <= 2; ++i) {
        // The dots are 2 x 2, six pixels apart along the bar and centred on it, with the middle
        // one nearest the centre.
        const int a = along / 2 + i * 6 - 1, b = across / 2 - 1;
        const KDRect dot = Horizontal() ? KDRect{b, a, b + 2, a + 2} : KDRect{a, b, a + 2, b + 2};
        c.FillRect(dot, c.Sys(KDSysColor::BtnShadow));
    }
}
