// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDNumberEdit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "ui/KDBevel.h"

namespace {

// The shortest text that reads back as exactly v.
std::string Shortest(double v) {
    char buf[64];
    // With no format given, to_chars writes the shortest digits that read back as the same double,
    // using exponent form where that is shorter. 64 bytes hold any double written this way.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Reads a whole text as a number: optional blanks and sign, the number, then only blanks.
bool ReadNumber(std::string_view s, double& out) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    // The sign is taken here, not by from_chars, which does not accept a leading '+'. The
    // magnitude is negated at the end.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Fails text that is empty after the sign or has a second sign, so "+-5" and "--5" are
    // unreadable instead of being read as signed numbers.
    if (i >= s.size() || s[i] == '+' || s[i] == '-') return false;
    double v = 0.0;
    // Fixed format reads no exponent. In "1e5" the parse stops at 'e', and the trailing check
    // below then fails the whole text.
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc()) return false;
    // Only blanks may follow the number, so "12 " reads as 12, while "12a" and "1.2.3" are
    // unreadable.
    for (const char* p = r.ptr; p < s.data() + s.size(); ++p)
        if (*p != ' ' && *p != '\t') return false;
    out = negative ? -v : v;
    return true;
}

// Rounds q to the nearest whole number, an exact half going toward zero.
double RoundHalfTowardZero(double q) {
    // t keeps the sign of q, so f has q's sign and lies in (-1, 1). Example: 2.5 gives t = 2 and f
    // = 0.5, so the result is 2; -2.5 gives -2; 2.6 gives 3.
    const double t = std::trunc(q);
    const double f = q - t;
    if (f > 0.5) return t + 1.0;
    if (f < -0.5) return t - 1.0;
    return t;
}

// Sheds the last bits of binary noise a multiplication leaves (0.1 * 3 = 0.30000000000000004),
// so the value shows as the step suggests.
double Tidy(double v) {
    char buf[40];
    // Fifteen significant digits drop the noise but keep every digit a step result needs, so
    // 0.30000000000000004 prints as "0.3" and reads back as 0.3.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    double out = v;
    // If the text does not read back, out keeps v and the value passes through unchanged.
    std::from_chars(buf, buf + std::char_traits<char>::length(buf), out);
    return out;
}

double Power10(int k) { return std::pow(10.0, k); }

}  // namespace

// RecomputeAutoStep must run before ShowValue because FormatValue reads autoDecimals_. With the
// default range 0..100 the step is 1, shown with one decimal, so the field starts as "0.0".
KDNumberEdit::KDNumberEdit(int width, int height) : KDControl(width, height) {
    Layout();
    RecomputeAutoStep();
    ShowValue();
}

void KDNumberEdit::Layout() {
    button_.Bounds = {Width() - KDEditUpDownButton::kWidth, 0, Width(), Height()};
}

// ---- properties ------------------------------------------------------------------------------

void KDNumberEdit::RecomputeAutoStep() {
    // Aims at about 140 steps across the range, rounding the raw step a up to 0.2, 0.5 or 1 times
    // a power of ten.
    const double a = (max_ - min_) / 140.0;
    // The negated test also catches NaN; an infinite range fails isfinite.
    if (!(a > 0.0) || !std::isfinite(a)) {
        // An empty or reversed range has no sensible step; keep stepping by ones.
        autoStep_ = 1.0;
        autoDecimals_ = 1;
        return;
    }
    int decimals = 1;
    double factor;
    if (a > 1.0) {
        int k = 0;  // d = 10^-k
        while (a / Power10(k) > 1.0 && k < 400) ++k;
        const double c = a / Power10(k);
        factor = c < 0.2 ? 0.2 : c < 0.5 ? 0.5 : 1.0;
        autoStep_ = factor * Power10(k);
    } else {
        int k = 0;  // d = 10^k
        while (a * Power10(k) < 0.1 && k < 400) ++k, ++decimals;
        const double c = a * Power10(k);
        if (c < 0.2) {
            factor = 0.2;
        } else if (c < 0.5) {
            factor = 0.5;
        } else {
            factor = 1.0;
            --decimals;
        }
        autoStep_ = factor / Power10(k);
        // The count ends one decimal beyond what the step itself needs. Step 0.01 shows three
        // decimals, and range 0..20 (a ≈ 0.143, factor 0.2) gives step 0.2 with two.
        ++decimals;
    }
    autoDecimals_ = decimals;
}

void KDNumberEdit::SetMin(double v) {
    // NaN is ignored, but infinities are kept. Min may be set above Max; SetValue's clamp applies
    // Min last, so every value then ends at Min. Raising the value here does not fire OnChange.
    if (std::isnan(v)) return;
    min_ = v;
    RecomputeAutoStep();
    if (value_ < min_) value_ = min_;
    ShowValue();
}

void KDNumberEdit::SetMax(double v) {
    if (std::isnan(v)) return;
    max_ = v;
    RecomputeAutoStep();
    if (value_ > max_) value_ = max_;
    ShowValue();
}

void KDNumberEdit::SetValue(double v) {
    if (std::isnan(v)) return;
    v = std::max(std::min(v, max_), min_);
    // When the value is unchanged, the text, the selection and the undo list stay as they are.
    if (v == value_) return;
    value_ = v;
    ShowValue();
}

void KDNumberEdit::SetIncrement(double v) {
    if (!std::isfinite(v)) return;
    increment_ = v;
    // Whole increments show one decimal; fractional ones as many as they need, up to ten.
    incrementDecimals_ = 1;
    const double a = std::fabs(v);
    // Example: 0.25 is not whole at k = 1 (2.5) but is at k = 2 (25), so it gets two decimals; 1/3
    // is never whole and stops at ten. The relative tolerance absorbs binary error in the
    // products.
    if (a != std::floor(a)) {
        for (int k = 1; k <= 10; ++k) {
            incrementDecimals_ = k;
            const double x = a * Power10(k);
            if (std::fabs(x - std::round(x)) < 1e-6 * std::max(1.0, x)) break;
        }
    }
    ShowValue();
}

void KDNumberEdit::SetAutoIncrement(bool on) {
    autoIncrement_ = on;
    ShowValue();
}

void KDNumberEdit::SetIntegersOnly(bool on) {
    integersOnly_ = on;
    // Only the stored value is floored (2.7 to 2, -2.5 to -3), and OnChange does not fire.
    if (on) value_ = std::floor(value_);
    ShowValue();
}

// ---- text ------------------------------------------------------------------------------------

std::string KDNumberEdit::FormatValue() const {
    const std::string exact = Shortest(value_);
    // Integer mode shows the shortest exact text, so 3 shows as "3".
    if (integersOnly_) return exact;
    const int decimals = autoIncrement_ ? autoDecimals_ : incrementDecimals_;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%0.*f", decimals, value_);
    std::string fixed(buf);
    // The fixed text is used unless it would hide digits. At one decimal, 0.125 shows as "0.125"
    // rather than "0.1", while 3 shows as "3.0".
    return exact.size() > fixed.size() ? exact : fixed;
}

void KDNumberEdit::ShowValue() {
    // The undo list covers only typing since the value was last shown. The caret goes to the end
    // with nothing selected.
    undo_.clear();
    text_ = FormatValue();
    selStart_ = selEnd_ = int(text_.size());
    status_ = stValid;
    Invalidate();
}

void KDNumberEdit::SelectAll() {
    selStart_ = 0;
    selEnd_ = int(text_.size());
    Invalidate();
}

bool KDNumberEdit::Accepts(char32_t ch) const {
    if (ch >= U'0' && ch <= U'9') return true;
    // A decimal point is refused in integer mode, and a sign is accepted only when Min is below
    // zero.
    if (ch == U'.') return !integersOnly_;
    if (ch == U'+' || ch == U'-') return min_ < 0.0;
    return false;
}

void KDNumberEdit::ReplaceSelection(std::string_view s) {
    // The selection may run either way, so it is ordered first. The caret lands just after the
    // inserted text, and an empty s only deletes.
    const int a = std::min(selStart_, selEnd_), b = std::max(selStart_, selEnd_);
    text_.erase(std::size_t(a), std::size_t(b - a));
    text_.insert(std::size_t(a), s.data(), s.size());
    selStart_ = selEnd_ = a + int(s.size());
}

void KDNumberEdit::StoreAndReport(double v) {
    // OnChange fires only when the value really changes.
    if (v == value_) return;
    value_ = v;
    if (OnChange) OnChange(*this, v);
}

// Runs after every edit, so the value follows the text as it is typed rather than waiting for
// Enter.
void KDNumberEdit::TextEdited() {
    double v = value_;
    // Unreadable text such as "" or "-" leaves value_ as it was; only the mark shows.
    if (!ReadNumber(text_, v)) {
        status_ = stUnreadable;
    } else if (v > max_) {
        v = max_;
        status_ = stLoweredToMax;
    } else if (v < min_) {
        v = min_;
        status_ = stRaisedToMin;
    } else {
        status_ = stValid;
    }
    Invalidate();
    if (status_ != stUnreadable) StoreAndReport(v);
}

void KDNumberEdit::RememberText() {
    // Bounded: a field holds a number, and nobody types thousands of edits into one.
    if (undo_.size() >= 256) undo_.erase(undo_.begin());
    undo_.push_back({text_, selStart_, selEnd_});
}

void KDNumberEdit::Undo() {
    if (undo_.empty()) return;
    TextState state = std::move(undo_.back());
    undo_.pop_back();
    text_ = std::move(state.text);
    selStart_ = state.selStart;
    selEnd_ = state.selEnd;
    // Re-reading the restored text brings the value back with it, so OnChange may fire. The undone
    // state is not kept for redo.
    TextEdited();
}

void KDNumberEdit::TypeText(std::string_view text) {
    // The unsigned char cast keeps bytes above 127 from becoming negative code points. Each byte
    // still has to pass Accepts.
    for (char ch : text) KeyDown({KDKey::Character, char32_t(static_cast<unsigned char>(ch)), 0});
}

void KDNumberEdit::Step(int n, bool fine) {
    if (n == 0) return;
    // A negative Increment steps the same as its magnitude. Ctrl divides the unit by ten, and
    // integer mode raises any unit below 1 to 1.
    double unit = std::fabs(autoIncrement_ ? autoStep_ : increment_);
    if (fine) unit /= 10.0;
    if (integersOnly_ && unit < 1.0) unit = 1.0;
    // A zero, NaN or infinite unit makes the step do nothing.
    if (!(unit > 0.0) || !std::isfinite(unit)) return;
    // The result lands on a multiple of one step, however many steps a fast drag gives at once.
    double v = value_ + n * unit;
    // Example: value 0.33, unit 0.2, one step. 0.53 / 0.2 = 2.65 rounds to 3, and 3 * 0.2 =
    // 0.6000000000000001, which Tidy makes 0.6. The result is a multiple of the unit counted from
    // zero, not from Min.
    v = Tidy(RoundHalfTowardZero(v / unit) * unit);
    v = std::max(std::min(v, max_), min_);
    if (v == value_) return;
    value_ = v;
    undo_.clear();
    text_ = FormatValue();
    status_ = stValid;
    // Unlike ShowValue, a step leaves the whole text selected, so the next typing replaces it.
    SelectAll();
    if (OnChange) OnChange(*this, v);
}

// ---- input -----------------------------------------------------------------------------------

bool KDNumberEdit::KeyDown(const KDKeyEvent& e) {
    // A disabled field returns false so the key can be handled elsewhere.
    if (!Enabled()) return false;
    const int len = int(text_.size());
    const int lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
    const bool extend = e.Has(ssShift);
    switch (e.key) {
        case KDKey::Up:
        case KDKey::Down:
            // While a mark shows, the first Up or Down only restores the text of the stored value;
            // the next one steps.
            if (status_ != stValid)
                ShowValue();
            else
                Step(e.key == KDKey::Up ? 1 : -1, e.Has(ssCtrl));
            return true;
        case KDKey::Left:
        case KDKey::Right:
        case KDKey::Home:
        case KDKey::End: {
            int caret = selEnd_;
            // Without Shift, Left and Right first collapse a selection to its near edge instead of
            // moving the caret.
            if (e.key == KDKey::Left) caret = !extend && lo != hi ? lo : std::max(caret - 1, 0);
            if (e.key == KDKey::Right) caret = !extend && lo != hi ? hi : std::min(caret + 1, len);
            if (e.key == KDKey::Home) caret = 0;
            if (e.key == KDKey::End) caret = len;
            selEnd_ = caret;
            // With Shift, selStart_ stays as the anchor while the caret moves.
            if (!extend) selStart_ = caret;
            Invalidate();
            return true;
        }
        case KDKey::Backspace:
        case KDKey::Delete:
            // With nothing selected, the selection widens to the one character to delete.
            // Backspace at the start or Delete at the end consumes the key and changes nothing.
            if (lo == hi) {
                if (e.key == KDKey::Backspace && lo == 0) return true;
                if (e.key == KDKey::Delete && hi == len) return true;
                selStart_ = e.key == KDKey::Backspace ? lo - 1 : lo;
                selEnd_ = e.key == KDKey::Backspace ? lo : lo + 1;
            }
            RememberText();
            ReplaceSelection({});
            TextEdited();
            return true;
        case KDKey::Return:
        case KDKey::Escape:
            // Both keys only reshow the stored value. TextEdited has already stored the typed
            // value, so Escape does not take it back.
            ShowValue();
            SelectAll();
            return true;
        case KDKey::Character:
            if (e.Has(ssCtrl)) {
                if (e.ch == U'a') SelectAll();
                // Ctrl+Z with nothing to undo, and any other Ctrl key, returns false so the key
                // can be handled elsewhere. Ctrl+A is always consumed.
                if (e.ch == U'z' && CanUndo()) {
                    Undo();
                    return true;
                }
                return e.ch == U'a';
            }
            if (Accepts(e.ch)) {
                // The narrowing cast keeps the code point because Accepts admits only ASCII
                // digits, '.', '+' and '-'.
                const char c = char(e.ch);
                RememberText();
                ReplaceSelection(std::string_view(&c, 1));
                TextEdited();
            }
            return true;  // other characters are dropped
        default:
            return false;
    }
}

int KDNumberEdit::CaretAt(int x) const {
    const KDTextMetrics& m = Metrics();
    // The 2 matches the text offset Paint uses. The caret goes to the character boundary nearest
    // x, starting from 0, and on a tie the earlier boundary wins.
    const int rel = x - (TextRect().left + 2);
    int best = 0, bestDistance = std::abs(rel);
    for (int i = 1; i <= int(text_.size()); ++i) {
        const int d = std::abs(rel - m.TextWidth(std::string_view(text_).substr(0, i)));
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

void KDNumberEdit::MouseDown(const KDMouseEvent& e) {
    if (e.button == KDMouseButton::Left && Enabled()) {
        // Pressing the button drops half-typed text and starts a drag. The mouse is captured, and
        // lastY_ keeps the starting point for MouseMove.
        if (button_.Bounds.Contains(e.x, e.y)) {
            SetCursor(KDCursor::SizeNS);
            ShowValue();
            RequestFocus();
            button_.Pressed = true;
            lastY_ = e.y;
            SetMouseCapture(true);
            Invalidate();
        } else if (TextRect().Contains(e.x, e.y)) {
            RequestFocus();
            selStart_ = selEnd_ = CaretAt(e.x);
            Invalidate();
        } else {
            ShowValue();
            RequestFocus();
        }
    }
    // The event is passed on in every case, including when the field is disabled or another button
    // is pressed.
    FireMouseDown(e);
}

void KDNumberEdit::MouseMove(const KDMouseEvent& e) {
    if (button_.Pressed) {
        // Takes one step per pixel moved since the last move event, with upward moves positive,
        // and Ctrl makes them tenths. A move with no vertical change steps nothing.
        const int n = lastY_ - e.y;
        lastY_ = e.y;
        Step(n, e.Has(ssCtrl));
    }
    FireMouseMove(e);
}

void KDNumberEdit::MouseUp(const KDMouseEvent& e) {
    // Only the left button ends a drag.
    if (e.button == KDMouseButton::Left && button_.Pressed) {
        button_.Pressed = false;
        SetCursor(KDCursor::Default);
        SetMouseCapture(false);
        RequestFocus();
        Invalidate();
    }
    FireMouseUp(e);
}

void KDNumberEdit::DblClick(const KDMouseEvent& e) {
    if (TextRect().Contains(e.x, e.y)) SelectAll();
    KDControl::DblClick(e);
}

void KDNumberEdit::FocusChanged() {
    // Leaving the field shows the value it holds, whatever was left half typed.
    if (!Focused()) ShowValue();
    Invalidate();
}

// ---- drawing ---------------------------------------------------------------------------------

void KDNumberEdit::Paint(KDCanvas& c) {
    const KDRect field{0, 0, Width() - KDEditUpDownButton::kWidth, Height()};
    c.FillRect(field, Enabled() ? c.Sys(KDSysColor::Window) : c.Sys(KDSysColor::BtnFace));
    KDBevel::SunkenThin(c, field);

    const KDRect text = TextRect();
    const int ty = (Height() - c.TextHeight()) / 2;
    const int tx = text.left + 2;
    const KDColor ink = Enabled() ? c.Sys(KDSysColor::WindowText) : c.Sys(KDSysColor::GrayText);
    // The clip is inset one pixel top and bottom, which keeps text off the bevel.
    c.SetClip(text.Inflated(0, -1));
    const int lo = std::min(selStart_, selEnd_), hi = std::max(selStart_, selEnd_);
    const std::string_view all(text_);
    if (Focused() && lo != hi) {
        const int x0 = tx + c.TextWidth(all.substr(0, lo));
        const int x1 = tx + c.TextWidth(all.substr(0, hi));
        // The selection is drawn in three passes: all the text, then the highlight fill over the
        // selection, then the text again in the highlight text colour, clipped to that span.
        c.Text(tx, ty, all, ink);
        c.FillRect({x0, ty, x1, ty + c.TextHeight()}, c.Sys(KDSysColor::Highlight));
        c.SetClip({x0, ty, x1, ty + c.TextHeight()});
        c.Text(tx, ty, all, c.Sys(KDSysColor::HighlightText));
    } else {
        c.Text(tx, ty, all, ink);
        if (Focused()) {
            // With no selection, the caret is a vertical line at selEnd_.
            const int x = tx + c.TextWidth(all.substr(0, selEnd_));
            c.Line({x, ty}, {x, ty + c.TextHeight() - 1}, ink);
        }
    }
    c.ClearClip();

    // The status mark: a cross for unreadable text, minus or plus when the value was limited.
    if (status_ != stValid) {
        const KDRect s = StatusRect();
        const KDColor mark = Enabled() ? kdcolors::Red : c.Sys(KDSysColor::GrayText);
        const int cx = (s.left + s.right) / 2 - 1, cy = Height() / 2 - 1;
        // The cross is two pixels thick because it is drawn twice, one pixel apart.
        if (status_ == stUnreadable) {
            for (int d = 0; d < 2; ++d) {
                c.Line({cx - 3 + d, cy - 3}, {cx + 3 + d, cy + 3}, mark);
                c.Line({cx + 3 + d, cy - 3}, {cx - 3 + d, cy + 3}, mark);
            }
        } else {
            // A horizontal bar forms the minus for a value raised to Min. For LoweredToMax a
            // vertical bar is added to make a plus.
            c.FillRect({cx - 3, cy, cx + 5, cy + 2}, mark);
            if (status_ == stLoweredToMax) c.FillRect({cx, cy - 3, cx + 2, cy + 5}, mark);
        }
    }
    button_.Paint(c, Enabled());
}
