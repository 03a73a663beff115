// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDPianoKeyboard.h"

#include <algorithm>
#include <utility>

#include "ui/KDBevel.h"

namespace {
// For each semitone of an octave, the semitone of the white key at or below it; a black key maps
// to the white key on its left.
constexpr int kWhiteAtOrBelow[12] = {0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 9, 11};
// For each semitone, the 0..6 slot of that white key, or of the white key left of a black one.
constexpr int kWhiteIndex[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr int kWhiteSemitone[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kBlackSemitones[5] = {1, 3, 6, 8, 10};
}  // namespace

KDPianoKeyboard::KDPianoKeyboard(int width, int height) : KDControl(width, height) {
    selected_.reserve(128);
    // Starts with key 1 selected, matching the default kbSingle mode.
    Select(1, true);
    UpdateGeometry();
}

bool KDPianoKeyboard::IsBlack(int key) {
    const int s = ((key % 12) + 12) % 12;
    return s == 1 || s == 3 || s == 6 || s == 8 || s == 10;
}

// ---- geometry --------------------------------------------------------------------------------

void KDPianoKeyboard::Resized(int, int oldHeight) {
    // Key sizes come only from the height, so a width change needs no new geometry.
    if (Height() != oldHeight) UpdateGeometry();
}

void KDPianoKeyboard::UpdateGeometry() {
    const int h = Height();
    // At height 65 this gives white keys 10 wide and black keys 7 wide and 37 high; the black
    // width is kept odd.
    kw_ = std::max(int((h - 2) * 0.173), 1);
    bw_ = int(kw_ * 0.75);
    if (bw_ % 2 == 0) ++bw_;
    bh_ = int((h - 2) * 0.6);
    if (autoSize_) {
        // Auto size ends the range on a white key: with bottom 1, a black top key 66 is dropped to
        // 65, while a white top such as 65 stays.
        const int t = std::min(bottomKey_ + keyRange_, 127);
        const int c = std::min(t / 12 * 12 + kWhiteAtOrBelow[t % 12] + 1, 128);
        keyRange_ = c - bottomKey_ - 1;
        // Width by integer arithmetic on the key count: keys 1 to 65 give 65 * 7 / 12 = 37 slots,
        // 373 pixels at key width 10.
        RequestSize((c - bottomKey_) * 7 / 12 * kw_ + 3, h);
    }
    // The x of the bottom key's white slot in a layout where key 0 starts at 0; KeyAt adds it and
    // KeyRect subtracts it. Bottom key 1 gives 0.
    offset_ = kw_ * (kWhiteIndex[kWhiteAtOrBelow[bottomKey_ % 12]] + bottomKey_ / 12 * 7);
    Invalidate();
}

// A black key's left edge from its octave's start: with widths 10 and 7, semitones 1, 3, 6, 8 and
// 10 start at 6, 18, 36, 47 and 58.
int KDPianoKeyboard::BlackPosition(int s) const {
    const int b = bw_ / 2;
    switch (s) {
        case 1:
            return kw_ - b - 1;
        case 3:
            return 2 * kw_ - b + 1;
        case 6:
            return 4 * kw_ - b - 1;
        case 8:
            return 5 * kw_ - b;
        default:
            return 6 * kw_ - b + 1;
    }
}

int KDPianoKeyboard::KeyAt(int x, int y) const {
    // Presses in the outer columns at either side hit no key.
    if (x <= 1 || x > Width() - 4) return 0;
    const int a = x + offset_;
    const int d = a / kw_;
    if (d >= 127) return 0;
    const int octave = d / 7;
    int key = 0;
    // Only the upper part holds black keys, tested before the white slot: with width 10 and offset
    // 0, (20, 20) hits key 3 and (25, 50) key 4.
    if (y < bh_) {
        const int within = a - octave * 7 * kw_;
        for (int s : kBlackSemitones) {
            const int p = BlackPosition(s);
            if (within >= p && within < p + bw_) {
                key = octave * 12 + s;
                break;
            }
        }
    }
    if (key == 0) key = octave * 12 + kWhiteSemitone[d % 7];
    // Keys outside the shown range (the white key left of a black bottom key) are not keys.
    return key >= 1 && key <= 127 && Shown(key) ? key : 0;
}

KDRect KDPianoKeyboard::KeyRect(int key) const {
    const int octave = key / 12, s = key % 12;
    const int octaveX = octave * 7 * kw_ - offset_;
    // Black keys start one pixel down; white keys are one pixel wider than their slot, so
    // neighbours share a frame line.
    if (IsBlack(key)) {
        const int x = octaveX + BlackPosition(s);
        return {x, 1, x + bw_, bh_};
    }
    const int x = octaveX + kWhiteIndex[s] * kw_;
    return {x, 0, x + kw_ + 1, Height()};
}

// ---- properties ------------------------------------------------------------------------------

void KDPianoKeyboard::SetBottomKey(int key) {
    if (key < 1 || key > 127) return;
    bottomKey_ = key;
    // Keys below the new bottom cannot be shown, so they are deselected.
    for (int k = 1; k < key; ++k) Select(k, false);
    // In kbSingle mode the bottom key stands in when that left nothing selected.
    if (inputMode_ == kbSingle && selected_.empty()) Select(key, true);
    UpdateGeometry();
}

void KDPianoKeyboard::SetKeyRange(int range) {
    keyRange_ = std::clamp(range, 0, 127);
    UpdateGeometry();
}

void KDPianoKeyboard::SetAutoSize(bool on) {
    autoSize_ = on;
    UpdateGeometry();
}

void KDPianoKeyboard::SetInputMode(KDKeyboardInputMode mode) {
    // Read before the change: kbSingle keeps only this lowest key (or the bottom key), kbMultiple
    // keeps the selection. No OnChange fires.
    const int lowest = selected_.empty() ? bottomKey_ : selected_.front();
    inputMode_ = mode;
    if (mode == kbMomentary || mode == kbPlaying) {
        DeselectAll();
    } else if (mode == kbSingle) {
        DeselectAll();
        Select(lowest, true);
    }
}

int KDPianoKeyboard::SelectedKeys(int i) const {
    return i >= 0 && i < int(selected_.size()) ? selected_[i] : 0;
}

int KDPianoKeyboard::SelectedKey() const { return selected_.size() == 1 ? selected_[0] : 0; }

void KDPianoKeyboard::SetSelectedKey(int key) {
    if (selected_.size() > 1 || key < 1 || key > 127) return;
    MakeOnlySelected(key);
}

void KDPianoKeyboard::Select(int key, bool on) {
    // The flag check makes repeats no-ops, keeping flags_ and the sorted selected_ in step, so the
    // erase only runs when the key is there.
    if (key < 0 || key > 127 || flags_[key] == on) return;
    flags_[key] = on;
    auto it = std::lower_bound(selected_.begin(), selected_.end(), key);
    if (on)
        selected_.insert(it, key);
    else
        selected_.erase(it);
    InvalidateKey(key);
}

void KDPianoKeyboard::DeselectAll() {
    while (!selected_.empty()) Select(selected_.back(), false);
}

void KDPianoKeyboard::MakeOnlySelected(int key) {
    // Walked backwards because Select erases from selected_, which would shift entries still to
    // visit.
    for (int i = int(selected_.size()) - 1; i >= 0; --i)
        if (selected_[i] != key) Select(selected_[i], false);
    Select(key, true);
}

void KDPianoKeyboard::SetSounding(int key, bool on) {
    if (key < 1 || key > 127 || sounding_[key] == on) return;
    sounding_[key] = on;
    InvalidateKey(key);
}

int KDPianoKeyboard::VelocityAt(int y) const {
    // From 32 at the top edge to 127 at the bottom: a whole key's length gives the range, as a
    // real key played nearer its front sounds louder.
    const int h = std::max(Height() - 1, 1);
    // Rounded to the nearest: at height 65, y 0 gives 32, y 32 gives 80 and y 64 gives 127.
    return std::clamp(32 + (95 * std::clamp(y, 0, h) + h / 2) / h, 1, 127);
}

void KDPianoKeyboard::PlayMouseKey(int key, int y) {
    if (key == mouseKey_) return;
    const int previous = std::exchange(mouseKey_, key);
    // The old key is let go before the new one sounds.
    if (previous != 0) {
        SetSounding(previous, false);
        if (OnPlay) OnPlay(*this, previous, 0);
    }
    if (key != 0) {
        SetSounding(key, true);
        if (OnPlay) OnPlay(*this, key, VelocityAt(y));
    }
}

void KDPianoKeyboard::InvalidateKey(int key) {
    // A key's neighbours overlap it, so they are repainted with it.
    const KDRect r = KeyRect(key);
    InvalidateRect({r.left - kw_, 0, r.right + kw_, Height()});
}

// ---- mouse -----------------------------------------------------------------------------------

void KDPianoKeyboard::MouseDown(const KDMouseEvent& e) {
    if (e.button != KDMouseButton::Left || !Enabled()) {
        FireMouseDown(e);
        return;
    }
    const int key = KeyAt(e.x, e.y);
    // A press off the keys is swallowed without firing the mouse-down event.
    if (key == 0) return;
    switch (inputMode_) {
        case kbPlaying:
            // Fires no OnChange; the key is let go when the button is released.
            tracking_ = true;
            SetMouseCapture(true);
            PlayMouseKey(key, e.y);
            FireMouseDown(e);
            return;
        case kbMomentary:
            Select(key, true);
            break;
        case kbSingle:
            MakeOnlySelected(key);
            break;
        case kbMultiple:
            Select(key, !flags_[key]);
            break;
    }
    tracking_ = true;
    SetMouseCapture(true);
    // Fires on every press on a key in the selecting modes, even when the selection did not
    // change.
    Changed();
    FireMouseDown(e);
}

void KDPianoKeyboard::MouseMove(const KDMouseEvent& e) {
    if (tracking_ && inputMode_ == kbPlaying) {
        // Off the keys the last key goes on sounding, as a finger sliding off the end would.
        const int key = KeyAt(e.x, e.y);
        if (key != 0) PlayMouseKey(key, e.y);
    } else if (tracking_ && inputMode_ != kbMultiple) {
        const int key = KeyAt(e.x, e.y);
        // Dragging in kbSingle or kbMomentary moves a lone selection to the key under the mouse;
        // with several keys selected it does nothing.
        if (key != 0 && !flags_[key] && selected_.size() <= 1) {
            MakeOnlySelected(key);
            Changed();
        }
    }
    FireMouseMove(e);
}

void KDPianoKeyboard::MouseUp(const KDMouseEvent& e) {
    if (e.button == KDMouseButton::Left && tracking_) {
        tracking_ = false;
        SetMouseCapture(false);
        if (inputMode_ == kbPlaying) PlayMouseKey(0, e.y);
        // Releasing in kbMomentary drops only the lowest selected key.
        if (inputMode_ == kbMomentary && !selected_.empty()) {
            Select(selected_.front(), false);
            Changed();
        }
    }
    FireMouseUp(e);
}

// ---- drawing ---------------------------------------------------------------------------------

void KDPianoKeyboard::Paint(KDCanvas& c) {
    c.FillRect(ClientRect(), c.Sys(KDSysColor::BtnFace));
    const KDColor highlight = c.Sys(KDSysColor::Highlight);
    const int top = TopKey();
    // White keys from the one at or below the bottom key, so the slots line up with the hit
    // test; one below the range is drawn as an empty slot.
    const int first = bottomKey_ / 12 * 12 + kWhiteAtOrBelow[bottomKey_ % 12];
    for (int k = first; k <= top; ++k) {
        if (IsBlack(k)) continue;
        const KDRect r = KeyRect(k);
        if (Shown(k)) {
            c.FillRect(r, flags_[k] || sounding_[k] ? highlight : kdcolors::White);
            c.FrameRect(r, kdcolors::Black);
        }
    }
    // Black keys are drawn after the white ones so they cover them.
    for (int k = std::max(bottomKey_, 1); k <= top; ++k) {
        if (!IsBlack(k)) continue;
        const KDRect r = KeyRect(k);
        const bool down = flags_[k] || sounding_[k];
        c.FillRect(r, down ? highlight : kdcolors::Black);
        if (!down) {
            // A glint along the lower edge, so black keys read as raised.
            c.Line({r.left + 1, r.bottom - 2}, {r.right - 2, r.bottom - 2}, KDColor{96, 96, 96});
        }
    }
    KDBevel::SunkenThin(c, ClientRect());
}
