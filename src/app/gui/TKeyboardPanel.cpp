// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/TKeyboardPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "contraptions/VTContraption.h"
#include "control/VTKeyboardPlayer.h"
#include "params/SGValueFormat.h"

namespace {

constexpr int kKeyboardHeight = 64;
// The piano starts at C one octave above MIDI's lowest and shows as many keys as fit.
constexpr int kBottomKey = 12;

// The computer keys in the order of the notes they play from the row's C, as on a piano: the
// letter row for the white keys, the row above for the black keys between them.
struct KeyNote {
    int key;
    int semitone;
};
constexpr KeyNote kKeyNotes[] = {
    {Qt::Key_A, 0},          {Qt::Key_W, 1},           {Qt::Key_S, 2},  {Qt::Key_E, 3},
    {Qt::Key_D, 4},          {Qt::Key_F, 5},           {Qt::Key_T, 6},  {Qt::Key_G, 7},
    {Qt::Key_Y, 8},          {Qt::Key_H, 9},           {Qt::Key_U, 10}, {Qt::Key_J, 11},
    {Qt::Key_K, 12},         {Qt::Key_O, 13},          {Qt::Key_L, 14}, {Qt::Key_P, 15},
    {Qt::Key_Semicolon, 16}, {Qt::Key_Apostrophe, 17},
};

}  // namespace

TKeyboardPanel::TKeyboardPanel(SGDynSigContext& context, std::function<VTContraption*()> selected,
                               std::function<bool()> audioRunning, QWidget* parent)
    : QDockWidget("Keyboard", parent),
      player_(std::make_unique<VTKeyboardPlayer>(context)),
      selected_(std::move(selected)),
      audioRunning_(std::move(audioRunning)) {
    setObjectName("Keyboard");
    setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 2, 4, 4);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    caption_ = new QLabel(content);
    octave_ = new QLabel(content);
    row->addWidget(caption_, 1);
    row->addWidget(octave_);
    column->addLayout(row);

    keys_ = new KDQtHosted<KDPianoKeyboard>(content);
    KDPianoKeyboard& piano = keys_->control();
    piano.SetInputMode(kbPlaying);
    piano.SetBottomKey(kBottomKey);
    piano.SetKeyRange(127 - kBottomKey);
    piano.OnPlay = [this](KDPianoKeyboard&, int key, int velocity) { Play(key, velocity); };
    keys_->setFixedHeight(kKeyboardHeight);
    piano.Resize(piano.Width(), kKeyboardHeight);
    // As wide as its keys at most, in the middle of a wider panel; a narrower one shows the
    // lower keys.
    keys_->setMinimumWidth(120);
    keys_->setMaximumWidth(piano.KeyRect(127).right + 3);
    keys_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A click on the keys gives them the focus, and with it the computer's keys.
    keys_->setFocusPolicy(Qt::StrongFocus);
    keys_->installEventFilter(this);
    keys_->setToolTip(
        "Plays the selected contraption: the mouse, or the keys A S D F ... and W E T Y U ... "
        "while the keyboard has the focus; Z and X move them an octave");
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(keys_, 1000);
    centred->addStretch(1);
    column->addLayout(centred);
    setWidget(content);
    setFocusProxy(keys_);
    ShowOctave();
    UpdateCaption();
}

TKeyboardPanel::~TKeyboardPanel() { LetGo(); }

void TKeyboardPanel::LetGo() {
    computerKeys_.clear();
    player_.reset();
}

int TKeyboardPanel::NoteOfKey(int qtKey, int base) {
    for (const KeyNote& k : kKeyNotes)
        if (k.key == qtKey) {
            const int note = base + k.semitone;
            return note >= 0 && note <= 127 ? note : -1;
        }
    return -1;
}

// ---- following the selection ------------------------------------------------------------------

void TKeyboardPanel::SelectionChanged() {
    if (followPending_) return;
    followPending_ = true;
    QTimer::singleShot(0, this, [this] {
        followPending_ = false;
        FollowSelection();
    });
}

void TKeyboardPanel::FollowSelection() {
    if (!player_) return;
    // Closed, it plays nothing; the note-offs of the keys held went with the hide.
    VTContraption* target = isHidden() ? nullptr : selected_();
    if (target != player_->Target() || !target) {
        ReleaseComputerKeys();
        player_->SetTarget(target);
    }
    player_->Tidy();
    UpdateCaption();
}

void TKeyboardPanel::UpdateCaption() {
    VTContraption* target = player_ ? player_->Target() : nullptr;
    QString text = target ? "Plays " + QString::fromStdString(player_->TargetName())
                          : QString("Select a contraption with a note inlet to play it");
    if (target && audioRunning_ && !audioRunning_()) text += " (audio is off: nothing is heard)";
    if (caption_->text() != text) caption_->setText(text);
}

void TKeyboardPanel::ShowOctave() {
    octave_->setText(QString("Keys %1 to %2, Z X: octave")
                         .arg(QString::fromStdString(SGValueFormat::noteName(base_)),
                              QString::fromStdString(SGValueFormat::noteName(base_ + 17))));
}

void TKeyboardPanel::hideEvent(QHideEvent* event) {
    QDockWidget::hideEvent(event);
    FollowSelection();
}

void TKeyboardPanel::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    FollowSelection();
}

// ---- playing ----------------------------------------------------------------------------------

void TKeyboardPanel::Play(int key, int velocity) {
    if (!player_) return;
    // The mouse plays what the selection shows at the moment of the press.
    if (velocity > 0) FollowSelection();
    if (velocity > 0)
        player_->NoteOn(key, velocity);
    else
        player_->NoteOff(key);
}

bool TKeyboardPanel::KeyPressed(int qtKey) {
    if (qtKey == Qt::Key_Z || qtKey == Qt::Key_X) {
        const int step = qtKey == Qt::Key_Z ? -12 : 12;
        base_ = std::clamp(base_ + step, kLowestBase, kHighestBase);
        ShowOctave();
        return true;
    }
    const int note = NoteOfKey(qtKey, base_);
    if (note < 0) return false;
    if (computerKeys_.count(qtKey)) return true;
    FollowSelection();
    computerKeys_[qtKey] = note;
    Keyboard().SetSounding(note, true);
    if (player_) player_->NoteOn(note, kKeyVelocity);
    return true;
}

bool TKeyboardPanel::KeyReleased(int qtKey) {
    auto held = computerKeys_.find(qtKey);
    if (held == computerKeys_.end()) return NoteOfKey(qtKey, base_) >= 0;
    const int note = held->second;
    computerKeys_.erase(held);
    Keyboard().SetSounding(note, false);
    if (player_) player_->NoteOff(note);
    return true;
}

void TKeyboardPanel::ReleaseComputerKeys() {
    for (const auto& [key, note] : computerKeys_) {
        Keyboard().SetSounding(note, false);
        if (player_) player_->NoteOff(note);
    }
    computerKeys_.clear();
}

bool TKeyboardPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != keys_) return QDockWidget::eventFilter(watched, event);
    auto plain = [](const QKeyEvent* k) {
        return !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    };
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // The window's one-key shortcuts (Space plays the transport) keep their keys; the
            // note keys are the panel's.
            auto* k = static_cast<QKeyEvent*>(event);
            if (plain(k) && (NoteOfKey(k->key(), base_) >= 0 || k->key() == Qt::Key_Z ||
                             k->key() == Qt::Key_X)) {
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            // A held key repeats its press: the note is already sounding.
            if (k->isAutoRepeat()) return computerKeys_.count(k->key()) > 0;
            if (plain(k) && KeyPressed(k->key())) return true;
            break;
        }
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->isAutoRepeat()) return computerKeys_.count(k->key()) > 0;
            if (KeyReleased(k->key())) return true;
            break;
        }
        case QEvent::FocusOut:
            // The key's release would go elsewhere.
            ReleaseComputerKeys();
            break;
        default:
            break;
    }
    return QDockWidget::eventFilter(watched, event);
}
