// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDockWidget>
#include <functional>
#include <map>
#include <memory>

#include "ui/KDPianoKeyboard.h"
#include "ui/qt/KDQtHosted.h"

class QLabel;
class SGDynSigContext;
class VTContraption;
class VTKeyboardPlayer;

// The "Keyboard" panel: a piano keyboard that plays the selected contraption's note inlet 0,
// live, shown from the View menu and docked at the bottom of the main window. Its caption says
// which contraption it plays, or that none with a note inlet is selected.
//
// The mouse plays a key while the button is down (harder nearer the key's front); the
// computer's keys play while the panel has the keyboard focus (a click on it gives it): the
// row A S D F G H J K L ; ' the white keys from C up, W E T Y U O P the black keys between
// them, Z and X an octave down and up. The patcher keeps its own keys (Delete, Ctrl+A, typing
// to add a contraption), so the keys play only here. Keys held when the panel loses the focus,
// when the selection moves to another contraption or when the panel closes end with note-offs
// to the contraption that played them. Nothing of this is kept in the document.
class TKeyboardPanel : public QDockWidget {
public:
    // The lowest octave's C and the highest the computer keys may start from.
    static constexpr int kLowestBase = 0;
    static constexpr int kHighestBase = 108;
    static constexpr int kDefaultBase = 60;  // middle C: the row reaches up to the F above
    // What a computer key plays.
    static constexpr int kKeyVelocity = 100;

    // `selected` gives the selected contraption with a note inlet, if any; `audioRunning`
    // whether the audio plays, so the caption can say why nothing is heard.
    TKeyboardPanel(SGDynSigContext& context, std::function<VTContraption*()> selected,
                   std::function<bool()> audioRunning, QWidget* parent = nullptr);
    ~TKeyboardPanel() override;

    // The patcher's selection changed: followed once the events of the moment are done (a
    // rubber band changes it many times a move).
    void SelectionChanged();
    // Follows the selection now.
    void FollowSelection();
    // Ends every note and lets go of the signal context: before the document goes.
    void LetGo();
    // The caption again: what is played, and whether the audio runs.
    void UpdateCaption();

    // The note a computer key plays with the row starting at `base`, or -1 (Qt key codes).
    static int NoteOfKey(int qtKey, int base);
    int OctaveBase() const { return base_; }

    VTKeyboardPlayer* Player() const { return player_.get(); }
    KDPianoKeyboard& Keyboard() const { return keys_->control(); }
    QWidget& KeyboardWidget() const { return *keys_; }
    QLabel& Caption() const { return *caption_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool KeyPressed(int qtKey);
    bool KeyReleased(int qtKey);
    void ReleaseComputerKeys();
    void Play(int key, int velocity);
    void ShowOctave();

    std::unique_ptr<VTKeyboardPlayer> player_;
    std::function<VTContraption*()> selected_;
    std::function<bool()> audioRunning_;
    KDQtHosted<KDPianoKeyboard>* keys_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* octave_ = nullptr;
    // The computer keys held, and the note each started (the octave may change meanwhile).
    std::map<int, int> computerKeys_;
    int base_ = kDefaultBase;
    bool followPending_ = false;
};
