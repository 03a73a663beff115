// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QMimeData;
class QWidget;

// Lets a widget take one file of a kind dropped from a file manager: the widget accepts the
// drag only while it carries exactly one local file whose name ends in the extension (any
// letter case), and the drop hands that file's full path over. Owned by the widget.
class VTFileDrop : public QObject {
public:
    using Dropped = std::function<void(const std::string& path)>;

    static VTFileDrop* install(QWidget& target, std::string extension, Dropped dropped);

    // The one local file of `data` with that extension; none for anything else.
    static std::optional<std::string> fileOf(const QMimeData* data, std::string_view extension);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VTFileDrop(QWidget& target, std::string extension, Dropped dropped);

    std::string extension_;
    Dropped dropped_;
};
