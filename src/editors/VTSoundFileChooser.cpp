// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTSoundFileChooser.h"

#include <QFileDialog>
#include <QStringList>

#include "editors/VTFileDrop.h"
#include "params/SGCStringProperty.h"
#include "ui/qt/VTPendingMouseUp.h"
#include "wave/VTSharedSoundFilePaths.h"
#include "wave/VTSoundFileCheck.h"
#include "wave/VTSoundFileReader.h"

namespace {

// Every format the players read, then everything (a file named otherwise may still be one).
QString readableFilter() {
    // Each dotted extension becomes a pattern, so ".wav" becomes "*.wav"; the ";;" separates the
    // two filters the dialog offers.
    QStringList patterns;
    for (const std::string& e : VTSoundFileChooser::extensions())
        patterns << QStringLiteral("*") + QString::fromStdString(e);
    return QStringLiteral("Sound files (") + patterns.join(' ') + ");;All files (*)";
}

std::optional<std::string> showFileDialog(QWidget* parent, const std::string& initial,
                                          bool output) {
    // Open and save share one dialog setup: output accepts any name, new or existing, in save
    // mode, while input accepts only an existing file.
    QFileDialog dialog(parent, output ? "Save Soundfile as..." : "Select a Soundfile...");
    dialog.setAcceptMode(output ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(output ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A recording goes on at the end of a file that exists, so nothing is overwritten unasked.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Output is limited to WAV; the default suffix adds ".wav" to a name typed without an
    // extension, in either mode.
    dialog.setNameFilter(output ? QString("Wave file (*.wav)") : readableFilter());
    dialog.setDefaultSuffix("wav");
    // The initial path may be a directory with a "*.wav" pattern or a full file name.
    dialog.selectFile(QString::fromStdString(initial));
    // A cancel, and an accepted dialog with no name or an empty name, both give no choice.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return files.front().toStdString();
}

}  // namespace

const std::vector<std::string>& VTSoundFileChooser::extensions() {
    // Built once, on first use, by putting a dot before each of the reader's bare extensions;
    // every later call returns the same list.
    static const std::vector<std::string> dotted = [] {
        std::vector<std::string> list;
        for (const std::string& e : VTSoundFileReader::readableExtensions())
            list.push_back("." + e);
        return list;
    }();
    return dotted;
}

bool VTSoundFileChooser::isSoundFileName(const std::string& name) {
    // Matching is left to VTFileDrop, against the same dotted list that the dialog filter uses.
    return VTFileDrop::hasExtension(name, extensions());
}

VTSoundFileChooser::Dialog& VTSoundFileChooser::dialog() {
    // Empty until setDialog installs one, so ask shows the Qt dialog by default.
    static Dialog installed;
    return installed;
}

void VTSoundFileChooser::setDialog(Dialog d) { dialog() = std::move(d); }

std::optional<std::string> VTSoundFileChooser::choose(QWidget* parent, const std::string& current) {
    VTSoundFilePaths& paths = sharedSoundFilePaths();
    // With no current file the dialog opens on the remembered directory with a "*.wav" pattern;
    // otherwise it opens on the stored name resolved to a path.
    const std::string initial = current.empty() ? paths.soundFileDialogDirectory() + "/*.wav"
                                                : paths.resolveSoundFileName(current);
    const std::optional<std::string> chosen = ask(parent, initial, false);
    // Only an accepted choice moves the remembered directory; a cancel keeps it.
    if (chosen) paths.rememberSoundFileDirectory(*chosen);
    return chosen;
}

std::optional<std::string> VTSoundFileChooser::chooseOutput(QWidget* parent,
                                                            const std::string& current) {
    VTSoundFilePaths& paths = sharedSoundFilePaths();
    // The current output name is used as given, unlike in choose, where the stored name is
    // resolved first.
    const std::string initial =
        current.empty() ? paths.outputDialogDirectory() + "/Untitled.wav" : current;
    const std::optional<std::string> chosen = ask(parent, initial, true);
    // The output directory is remembered separately from the sound-file directory.
    if (chosen) paths.rememberOutputDirectory(*chosen);
    return chosen;
}

std::optional<std::string> VTSoundFileChooser::ask(QWidget* parent, const std::string& initial,
                                                   bool output) {
    // An installed dialog replaces the Qt one and is not told whether the file is for output.
    std::optional<std::string> chosen =
        dialog() ? dialog()(parent, initial) : showFileDialog(parent, initial, output);
    // An empty answer from either dialog counts as a cancel.
    if (!chosen || chosen->empty()) return std::nullopt;
    // The release of a double click in the dialog must not reach the window beneath.
    if (!dialog()) swallowPendingMouseUp();
    return chosen;
}

bool VTSoundFileChooser::chooseInto(QWidget* parent, SGProperty& fileProperty) {
    // Only a C-string property can hold a file name; any other gives false without asking.
    auto* file = dynamic_cast<SGCStringProperty*>(&fileProperty);
    if (!file) return false;
    // A null text is passed on as an empty name, so the dialog opens on the remembered directory.
    const std::optional<std::string> chosen = choose(parent, file->text() ? file->text() : "");
    // storeInto runs only after an accepted choice, and its result is what is returned.
    return chosen && storeInto(*file, *chosen);
}

bool VTSoundFileChooser::storeInto(SGProperty& fileProperty, const std::string& path) {
    auto* file = dynamic_cast<SGCStringProperty*>(&fileProperty);
    if (!file || path.empty()) return false;
    // The property stores the shortened name from the shared paths, not the full path chosen.
    file->setValue(sharedSoundFilePaths().makeRelativeSoundFileName(path).c_str());
    return true;
}

QString VTSoundFileChooser::caption(const std::string& name) {
    // soundFileProblem gives empty text when the file is fine; any other text marks the caption.
    QString shown = QString::fromStdString(name);
    // A file that is there but cannot be played is as good as missing.
    if (!soundFileProblem(name).empty()) shown += " !";
    return shown;
}
