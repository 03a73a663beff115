// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/KDQtCanvas.h"

#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

namespace {
// The view's bytes are read as UTF-8 with an explicit length, so no terminator is needed.
QString ToQString(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
}  // namespace

int KDQtTextMetrics::TextWidth(std::string_view text) const {
    return metrics_.horizontalAdvance(ToQString(text));
}

KDQtCanvas::KDQtCanvas(QPainter& painter, const QPalette& palette, const QFont& font)
    : p_(painter), palette_(palette), font_(font), metrics_(font) {
    p_.setFont(font_);
    // Antialiasing is off by default so that lines and rectangles snap to whole pixels. The
    // smoothing calls turn it on and then back off.
    p_.setRenderHint(QPainter::Antialiasing, false);
    // The ascent is cached so that Text can treat y as the top of the text rather than its
    // baseline.
    ascent_ = QFontMetrics(font_).ascent();
}

KDColor KDQtCanvas::PaletteColor(const QPalette& pal, KDSysColor which) {
    switch (which) {
        case KDSysColor::Window:
            return FromQt(pal.color(QPalette::Base));
        case KDSysColor::WindowText:
            return FromQt(pal.color(QPalette::Text));
        case KDSysColor::BtnFace:
            return FromQt(pal.color(QPalette::Button));
        case KDSysColor::BtnText:
            return FromQt(pal.color(QPalette::ButtonText));
        case KDSysColor::BtnHighlight:
            return FromQt(pal.color(QPalette::Light));
        case KDSysColor::Light3D:
            return FromQt(pal.color(QPalette::Midlight));
        case KDSysColor::BtnShadow:
            return FromQt(pal.color(QPalette::Dark));
        case KDSysColor::DkShadow3D:
            return FromQt(pal.color(QPalette::Shadow));
        case KDSysColor::Highlight:
            return FromQt(pal.color(QPalette::Highlight));
        case KDSysColor::HighlightText:
            return FromQt(pal.color(QPalette::HighlightedText));
        case KDSysColor::GrayText:
            // Grey text comes from the Disabled group's text colour, not from a role of its own.
            return FromQt(pal.color(QPalette::Disabled, QPalette::Text));
    }
    // This is reached only by a value outside the enumerators, and it returns a default colour.
    return {};
}

KDColor KDQtCanvas::SystemColor(KDSysColor which) const { return PaletteColor(palette_, which); }

void KDQtCanvas::Polyline(const double* xy, int count, KDColor color, int width) {
    if (count < 2) return;
    // Through the points as given, smoothed: on a screen of twice the density (or zoomed) a
    // curve stays a curve rather than steps of whole pixels. Pixel centres lie half a pixel in.
    QPainterPath path(QPointF(xy[0] + 0.5, xy[1] + 0.5));
    for (int i = 1; i < count; ++i) path.lineTo(xy[2 * i] + 0.5, xy[2 * i + 1] + 0.5);
    QPen pen(ToQt(color), width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.drawPath(path);
    p_.setRenderHint(QPainter::Antialiasing, false);
}

void KDQtCanvas::Line(KDPoint a, KDPoint b, KDColor color, int width) {
    if (a == b) {
        // A zero-length line is drawn as a width-by-width square whose corner is at a.
        p_.fillRect(a.x, a.y, width, width, ToQt(color));
        return;
    }
    QPen pen(ToQt(color), width);
    // Thick lines get round caps and antialiasing, while one-pixel lines stay square and sharp.
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::SquareCap);
    p_.setPen(pen);
    p_.setRenderHint(QPainter::Antialiasing, width > 1);
    p_.drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
    p_.setRenderHint(QPainter::Antialiasing, false);
}

void KDQtCanvas::XorLine(KDPoint a, KDPoint b, KDColor color) {
    const QPainter::CompositionMode old = p_.compositionMode();
    // Drawing the same line twice with XOR restores the pixels, and the previous composition mode
    // is put back afterwards.
    p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p_.setPen(QPen(ToQt(color), 1));
    p_.drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
    p_.setCompositionMode(old);
}

void KDQtCanvas::FillRect(const KDRect& r, KDColor color) {
    if (r.IsEmpty()) return;
    // The right and bottom edges are exclusive, since Width and Height are taken straight from the
    // KDRect.
    p_.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQt(color));
}

void KDQtCanvas::FrameRect(const KDRect& r, KDColor color) {
    if (r.IsEmpty()) return;
    const QColor c = ToQt(color);
    p_.fillRect(QRect(r.left, r.top, r.Width(), 1), c);
    // The bottom and right edges are drawn on the last row and column inside r, so the frame never
    // goes past the area FillRect would cover.
    p_.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), c);
    p_.fillRect(QRect(r.left, r.top, 1, r.Height()), c);
    p_.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), c);
}

void KDQtCanvas::FillPolygon(const KDPoint* points, int count, KDColor color) {
    if (count < 3) return;
    QPolygonF poly;
    poly.reserve(count);
    // The half-pixel shift puts each vertex on its pixel centre, as in Polyline.
    for (int i = 0; i < count; ++i) poly << QPointF(points[i].x + 0.5, points[i].y + 0.5);
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setPen(Qt::NoPen);
    p_.setBrush(ToQt(color));
    p_.drawPolygon(poly);
    p_.setBrush(Qt::NoBrush);
    p_.setRenderHint(QPainter::Antialiasing, false);
}

void KDQtCanvas::FillEllipse(const KDRect& r, KDColor color) {
    if (r.IsEmpty()) return;
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setPen(Qt::NoPen);
    p_.setBrush(ToQt(color));
    p_.drawEllipse(QRectF(r.left, r.top, r.Width(), r.Height()));
    p_.setBrush(Qt::NoBrush);
    p_.setRenderHint(QPainter::Antialiasing, false);
}

void KDQtCanvas::Arc(const KDRect& r, double start, double span, KDColor color, int width) {
    if (r.IsEmpty()) return;
    // The rectangle is inset by half the pen width so that the whole stroke stays inside r.
    const double inset = width / 2.0;
    p_.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(ToQt(color), width);
    pen.setCapStyle(Qt::FlatCap);
    p_.setPen(pen);
    p_.drawArc(QRectF(r.left + inset, r.top + inset, r.Width() - width, r.Height() - width),
               int(start * 16), int(span * 16));
    p_.setRenderHint(QPainter::Antialiasing, false);
}

void KDQtCanvas::Text(int x, int y, std::string_view text, KDColor color,
                      KDTextDirection direction) {
    p_.setPen(ToQt(color));
    if (direction == KDTextDirection::Up) {
        p_.save();
        p_.translate(x, y);
        // After the -90 degree turn the text runs upward from (x, y), and the ascent offset shifts
        // its baseline to the right of x.
        p_.rotate(-90);
        p_.drawText(0, ascent_, ToQString(text));
        p_.restore();
    } else {
        p_.drawText(x, y + ascent_, ToQString(text));
    }
}

void KDQtCanvas::DrawBitmap(int x, int y, const KDBitmap& bitmap) {
    if (bitmap.IsEmpty()) return;
    // Wraps the pixels where they are; nothing is copied.
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Pixels().data()), bitmap.Width(),
                       bitmap.Height(), bitmap.Width() * 4, QImage::Format_ARGB32);
    p_.drawImage(x, y, image);
}

void KDQtCanvas::SetClip(const KDRect& r) {
    // The new clip replaces any earlier one rather than narrowing it.
    p_.setClipRect(QRect(r.left, r.top, r.Width(), r.Height()), Qt::ReplaceClip);
}

// Clipping is turned off entirely, so any earlier clip is lost.
void KDQtCanvas::ClearClip() { p_.setClipping(false); }
