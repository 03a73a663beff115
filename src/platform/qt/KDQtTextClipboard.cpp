// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/KDQtTextClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

bool KDQtTextClipboard::hasText() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

std::string KDQtTextClipboard::text(std::size_t maxChars) const {
    // With no clipboard data, or data that is not text, the result is an empty string, the same as
    // an empty text.
    if (!hasText()) return {};
    std::string all = QGuiApplication::clipboard()->text().toStdString();
    // The text stops at a NUL, as a zero-terminated clipboard text would.
    all = all.substr(0, all.find('\0'));
    // maxChars counts bytes of the UTF-8 text; the default npos returns the whole text.
    return maxChars < all.size() ? all.substr(0, maxChars) : all;
}

void KDQtTextClipboard::setText(std::string_view text) {
    // A NUL inside the text ends it here too, so what is written matches what text() returns when
    // it reads it back.
    text = text.substr(0, text.find('\0'));
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
