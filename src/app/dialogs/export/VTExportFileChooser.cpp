// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/export/VTExportFileChooser.h"

#include <QFileDialog>
#include <filesystem>
#include <QStringList>

#include "ui/qt/VTPendingMouseUp.h"

std::optional<std::string> vtChooseExportFile(QWidget* parent, const std::string& initialName) {
    QFileDialog dialog(parent, "Save Pattern as...");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter("Sound files (*.wav *.flac *.aiff *.aif)");
    // A name typed without an extension takes that of the format chosen in the export dialog,
    // which the initial name carries.
    const std::string suffix = std::filesystem::path(initialName).extension().string();
    dialog.setDefaultSuffix(suffix.size() > 1 ? QString::fromStdString(suffix.substr(1)) : "wav");
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.selectFile(QString::fromStdString(initialName));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    swallowPendingMouseUp();
    return files.front().toStdString();
}
