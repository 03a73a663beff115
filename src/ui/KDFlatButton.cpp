// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDFlatButton.h"

#include "ui/KDBevel.h"

// Runs a four-state pointer machine for a flat button. MouseMove and MouseLeave switch between
// normal and hot, or between pressed and pressed-away; MouseDown presses and MouseUp ends a press.
// SetState makes all these moves and holds mouse capture in every state except normal. SetDown
// fixes the sunken look and drops the capture. Paint draws the bevel for the state, then the close
// cross, a question mark or the caption.
void KDFlatButton::SetState(KDFlatButtonState s) {
    // Repeating a state does nothing, so capture and repaint follow real changes only.
    if (s == state_) return;
    state_ = s;
    // While hot or pressed the button keeps the mouse, so it sees the pointer leave.
    const bool capture = s != fbsNormal;
    if (capture != captured_) {
        captured_ = capture;
        SetMouseCapture(capture);
    }
    Invalidate();
}

void KDFlatButton::SetDown(bool down) {
    // Releases any capture directly, because assigning state_ here bypasses SetState.
    if (captured_) {
        captured_ = false;
        SetMouseCapture(false);
    }
    state_ = fbsNormal;
    down_ = down;
    Invalidate();
}

void KDFlatButton::MouseDown(const KDMouseEvent& e) {
    if (e.button == KDMouseButton::Left && Enabled()) SetState(fbsPressed);
    FireMouseDown(e);
}

void KDFlatButton::MouseMove(const KDMouseEvent& e) {
    const bool over = ClientRect().Contains(e.x, e.y);
    if (Enabled()) {
        switch (state_) {
            case fbsNormal:
                if (over) SetState(fbsHot);
                break;
            case fbsHot:
                if (!over) SetState(fbsNormal);
                break;
            case fbsPressed:
                if (!over) SetState(fbsPressedAway);
                break;
            case fbsPressedAway:
                if (over) SetState(fbsPressed);
                break;
        }
    }
    FireMouseMove(e);
}

void KDFlatButton::MouseUp(const KDMouseEvent& e) {
    const bool over = ClientRect().Contains(e.x, e.y);
    bool click = false;
    if (e.button == KDMouseButton::Left && (state_ == fbsPressed || state_ == fbsPressedAway)) {
        // Only a press that is still over the button clicks. Coming back from pressed-away counts,
        // because MouseMove restores the pressed state.
        click = state_ == fbsPressed && over;
        SetState(over ? fbsHot : fbsNormal);
    }
    FireMouseUp(e);
    if (click) FireClick();
}

void KDFlatButton::MouseLeave() {
    // Leaving ends hover and turns a press into pressed-away without ending it.
    if (state_ == fbsPressed)
        SetState(fbsPressedAway);
    else if (state_ == fbsHot)
        SetState(fbsNormal);
}

void KDFlatButton::Paint(KDCanvas& c) {
    const KDRect r = ClientRect();
    c.FillRect(r, c.Sys(KDSysColor::BtnFace));
    const bool sunken = state_ == fbsPressed || down_;
    if (sunken)
        KDBevel::SunkenThin(c, r);
    else if (state_ == fbsHot || state_ == fbsPressedAway)
        KDBevel::RaisedThin(c, r);

    const int shift = sunken ? 1 : 0;
    const KDRect face = r.Inflated(-2, -2).Offset(shift, shift);
    const KDColor ink = Enabled() ? c.Sys(KDSysColor::BtnText) : c.Sys(KDSysColor::GrayText);
    if (Glyph == fgClose) {
        // The close cross sits a pixel low, as the symbol font draws it.
        const int size = std::max(std::min(face.Width(), face.Height()) - 4, 3) & ~1;
        const int l = face.left + (face.Width() - size) / 2;
        const int t = face.top + (face.Height() - size) / 2 + 1;
        // Each diagonal is drawn twice, one pixel apart, for a two-pixel stroke.
        for (int d = 0; d < 2; ++d) {
            c.Line({l + d, t}, {l + size - 2 + d, t + size - 2}, ink);
            c.Line({l + size - 2 + d, t}, {l + d, t + size - 2}, ink);
        }
        return;
    }
    const std::string_view text = Glyph == fgHelp ? std::string_view("?") : caption_;
    const int w = c.TextWidth(text), h = c.TextHeight();
    c.SetClip(face);
    c.Text(face.left + (face.Width() - w) / 2, face.top + (face.Height() - h) / 2, text, ink);
    c.ClearClip();
}
