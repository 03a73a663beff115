// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include "ui/KDCanvas.h"

// Measures text in a widget's font.
class KDQtTextMetrics : public KDTextMetrics {
public:
    explicit KDQtTextMetrics(const QFont& font) : metrics_(font) {}
    // Rebuilding the QFontMetrics is the only way to follow a new font;
    // KDQtControlWidget::changeEvent calls this on every font change so TextWidth and TextHeight
    // measure in the current font.
    void SetFont(const QFont& font) { metrics_ = QFontMetrics(font); }
    int TextWidth(std::string_view text) const override;
    int TextHeight() const override { return metrics_.height(); }

private:
    // Held by value and replaced whole by SetFont, so each measurement uses the font given last.
    QFontMetrics metrics_;
};

// The controls' canvas over a QPainter. Lines and rectangles are drawn aliased on whole pixels
// so edges stay crisp; round shapes are smoothed.
class KDQtCanvas final : public KDCanvas {
public:
    KDQtCanvas(QPainter& painter, const QPalette& palette, const QFont& font);

    // KDColor carries only red, green and blue, so ToQt yields an opaque colour and FromQt drops
    // the alpha channel.
    static QColor ToQt(KDColor c) { return QColor(c.r, c.g, c.b); }
    static KDColor FromQt(const QColor& c) {
        return {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())};
    }
    static KDColor PaletteColor(const QPalette& palette, KDSysColor which);

    int TextWidth(std::string_view text) const override { return metrics_.TextWidth(text); }
    int TextHeight() const override { return metrics_.TextHeight(); }
    KDColor SystemColor(KDSysColor which) const override;

    void Line(KDPoint from, KDPoint to, KDColor color, int width) override;
    void Polyline(const double* xy, int count, KDColor color, int width) override;
    void XorLine(KDPoint from, KDPoint to, KDColor color) override;
    void FillRect(const KDRect& r, KDColor color) override;
    void FrameRect(const KDRect& r, KDColor color) override;
    void FillPolygon(const KDPoint* points, int count, KDColor color) override;
    void FillEllipse(const KDRect& r, KDColor color) override;
    void Arc(const KDRect& r, double startDegrees, double spanDegrees, KDColor color,
             int width) override;
    void Text(int x, int y, std::string_view text, KDColor color,
              KDTextDirection direction) override;
    void DrawBitmap(int x, int y, const KDBitmap& bitmap) override;
    void SetClip(const KDRect& r) override;
    void ClearClip() override;

private:
    // The painter and palette are held by reference, so a canvas must not outlive them; the
    // widgets build one on the stack inside each paintEvent and drop it when painting ends.
    QPainter& p_;
    const QPalette& palette_;
    QFont font_;
    KDQtTextMetrics metrics_;
    int ascent_;
};
