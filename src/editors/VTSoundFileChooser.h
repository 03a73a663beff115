// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class SGProperty;

// How every editor that plays a sound file asks for one: a wave-file dialog that starts at the
// present file, or in the directory chosen last; the directory of an accepted choice is
// remembered for the next time. The dialog itself can be replaced (tests answer it).
class VTSoundFileChooser {
public:
    using Dialog =
        std::function<std::optional<std::string>(QWidget* parent, const std::string& initial)>;

    // The dialog to show from now on; an empty one brings back the program's own.
    static void setDialog(Dialog dialog);

    // Asks for an existing wave file, starting at the stored name `current` (resolved along
    // the search directories) or, without one, at the remembered directory. Gives the full
    // path chosen, or none when the user cancels.
    static std::optional<std::string> choose(QWidget* parent, const std::string& current);

    // Asks for a wave file to record into ("Save Soundfile as...", an existing one is taken as
    // it is), starting at `current` or at "Untitled.wav" in the directory chosen last.
    static std::optional<std::string> chooseOutput(QWidget* parent, const std::string& current);

    // Asks as above for the file of a text property, and on acceptance stores the file's short
    // name there. Whether a file was chosen.
    static bool chooseInto(QWidget* parent, SGProperty& fileProperty);
    // Stores the short name of a file chosen another way (dropped on the editor); false when
    // the property holds no file name.
    static bool storeInto(SGProperty& fileProperty, const std::string& path);

    // The extensions, with their dots, of every format the players read: the dialog's filter
    // lists them, and a file dropped on an editor or the patch is taken when its name ends in
    // one of them (any letter case).
    static const std::vector<std::string>& extensions();
    static bool isSoundFileName(const std::string& name);

    // A stored name as an editor shows it: with " !" when the file cannot be found or cannot
    // be played (not a WAV file, a format not read).
    static QString caption(const std::string& name);

private:
    static Dialog& dialog();
    static std::optional<std::string> ask(QWidget* parent, const std::string& initial, bool output);
};
