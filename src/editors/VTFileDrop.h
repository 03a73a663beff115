// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;
class QWidget;

// Lets a widget take one file of a kind dropped from a file manager: the widget accepts the
// drag only while it carries exactly one local file whose name ends in one of the extensions
// (each with its dot, any letter case), and the drop hands that file's full path over. Owned by
// the widget.
class VTFileDrop : public QObject {
public:
    using Dropped = std::function<void(const std::string& path)>;

    using Extensions = std::vector<std::string>;

    static VTFileDrop* install(QWidget& target, Extensions extensions, Dropped dropped);

    // The one local file of `data` with one of the extensions; none for anything else.
    static std::optional<std::string> fileOf(const QMimeData* data, const Extensions& extensions);
    // Whether the name ends in one of the extensions, in any letter case.
    static bool hasExtension(std::string_view name, const Extensions& extensions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VTFileDrop(QWidget& target, Extensions extensions, Dropped dropped);

    Extensions extensions_;
    Dropped dropped_;
};
