// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDTextMetrics.h"

namespace {
// Every width comes from the byte count of the text alone, so each byte of a multibyte UTF-8
// character counts as one character.
class FixedMetrics final : public KDTextMetrics {
public:
    int TextWidth(std::string_view text) const override { return 6 * int(text.size()); }
    int TextHeight() const override { return 13; }
};
}  // namespace

const KDTextMetrics& KDTextMetrics::Fallback() {
    // One function-local static is built on the first call, and every caller then shares it.
    static const FixedMetrics metrics;
    return metrics;
}
