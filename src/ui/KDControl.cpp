// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDControl.h"

// Negative sizes become 0, and an unchanged size returns early, with no Resized call and no
// repaint.
void KDControl::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    const int oldWidth = width_, oldHeight = height_;
    width_ = width;
    height_ = height;
    // The fields already hold the new size when Resized runs, and it receives the old one.
    Resized(oldWidth, oldHeight);
    Invalidate();
}

// EnabledChanged runs only on a real change, and the same holds for FocusChanged below.
void KDControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    EnabledChanged();
}

void KDControl::SetFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    FocusChanged();
}

// Without a host nothing is asked for; this passes no rectangle, while InvalidateRect skips empty
// ones.
void KDControl::Invalidate() {
    if (host_) host_->Invalidate(nullptr);
}

void KDControl::InvalidateRect(const KDRect& r) {
    if (host_ && !r.IsEmpty()) host_->Invalidate(&r);
}

void KDControl::SetMouseCapture(bool capture) {
    if (host_) host_->SetMouseCapture(capture);
}

// No request is sent while the control already has focus.
void KDControl::RequestFocus() {
    if (host_ && !focused_) host_->RequestFocus();
}

void KDControl::SetCursor(KDCursor cursor) {
    if (host_) host_->SetCursor(cursor);
}

// With no host the control resizes itself directly.
void KDControl::RequestSize(int width, int height) {
    if (host_)
        host_->RequestSize(width, height);
    else
        Resize(width, height);
}

// Without a host, text is measured with the fallback metrics.
const KDTextMetrics& KDControl::Metrics() const {
    return host_ ? host_->Metrics() : KDTextMetrics::Fallback();
}
