// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/TPianoNotes.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "params/SGValueFormat.h"

namespace {

constexpr int kWhiteKeyWidth = 9;
constexpr int kKeyboardHeight = 50;

}  // namespace

// A function-local static, built on first use; while it holds no function, pick shows the real
// window.
TPianoNotes::Picker& TPianoNotes::picker() {
    static Picker installed;
    return installed;
}

void TPianoNotes::setPicker(Picker p) { picker() = std::move(p); }

// When a picker is installed it answers at once and no window is built. Otherwise the window lives
// on this stack frame and a local event loop runs until finish quits it. The isDone check skips
// the loop when the window already finished while opening, since exec would then never return.
// loop_ is cleared before the window goes out of scope.
int TPianoNotes::pick(QPoint globalCentre, int bottomKey, int keyCount, int current) {
    if (picker()) return picker()(bottomKey, keyCount, current);
    TPianoNotes notes(bottomKey, keyCount, current);
    notes.open(globalCentre);
    QEventLoop loop;
    notes.loop_ = &loop;
    if (!notes.isDone()) loop.exec();
    notes.loop_ = nullptr;
    return notes.result();
}

TPianoNotes::TPianoNotes(int bottomKey, int keyCount, int current)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint) {
    setWindowTitle("Select A Note...");
    setAttribute(Qt::WA_ShowWithoutActivating);
    keys_ = new KDQtHosted<KDPianoKeyboard>(this);
    Keyboard().SetBottomKey(bottomKey);
    // The keyboard is given one less than the key count, e.g. bottomKey 36 with keyCount 61 passes
    // 60.
    Keyboard().SetKeyRange(keyCount - 1);
    // Counts the white keys among the keyCount keys from bottomKey, stopping below 128. The
    // keyboard's width follows from that count, e.g. 7 white keys give 7 * 9 + 1 = 64 pixels.
    int whiteKeys = 0;
    for (int key = bottomKey; key < bottomKey + keyCount && key < 128; ++key)
        whiteKeys += KDPianoKeyboard::IsBlack(key) ? 0 : 1;
    keys_->setGeometry(4, 4, whiteKeys * kWhiteKeyWidth + 1, kKeyboardHeight);
    keys_->setMouseTracking(true);
    // Mouse tracking delivers moves without a button held, and the filter lets this window see
    // those moves and the releases on the keyboard widget.
    keys_->installEventFilter(this);
    Keyboard().SetSelectedKey(current);

    // The name label and Cancel share one row 8 pixels below the keyboard; Cancel ends flush with
    // the keyboard's right edge.
    const int rowTop = kKeyboardHeight + 8;
    name_ = new QLabel(this);
    name_->setGeometry(8, rowTop, 60, 22);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setGeometry(keys_->geometry().right() - 76, rowTop, 76, 22);
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { finish(-1); });
    // At least 170 pixels wide, so the label and Cancel fit beside a short keyboard.
    setFixedSize(std::max(keys_->width() + 8, 170), rowTop + 26);
    showName(current);
}

TPianoNotes::~TPianoNotes() = default;

// Centred on the point, then clamped into the available area of the screen under it, or of the
// primary screen. Example: room 0 to 1919 and width 200 with the centre at 1900 gives a left of
// 1720 (1919 - 200 + 1). The max keeps a window wider than the room at the room's left or top
// edge.
void TPianoNotes::open(QPoint globalCentre) {
    QRect at(QPoint(0, 0), size());
    at.moveCenter(globalCentre);
    QScreen* screen = QGuiApplication::screenAt(globalCentre);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        const int right = std::max(room.left(), room.right() - at.width() + 1);
        const int bottom = std::max(room.top(), room.bottom() - at.height() + 1);
        at.moveTopLeft(
            {std::clamp(at.left(), room.left(), right), std::clamp(at.top(), room.top(), bottom)});
    }
    move(at.topLeft());
    show();
}

// Only a KeyAt result above 0 counts as a key, so moving over no key keeps the last name shown. A
// release on a key ends the picker and is consumed; any other release passes on.
bool TPianoNotes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == keys_) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            const int key = Keyboard().KeyAt(p.x(), p.y());
            if (key > 0) showName(key);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            const int key = Keyboard().KeyAt(p.x(), p.y());
            if (key > 0) {
                finish(key);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPianoNotes::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    finish(-1);
}

// Any hide ends the picker, including Qt closing the pop-up on a press outside it; passing result_
// keeps -1 unless a note was already set.
void TPianoNotes::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    finish(result_);
}

// done_ lets only the first call count: the hide it triggers and a later leave event are then
// ignored. The loop is quit only while pick waits on it.
void TPianoNotes::finish(int note) {
    if (done_) return;
    done_ = true;
    result_ = note;
    hide();
    if (loop_) loop_->quit();
}

// A note of 0 or below clears the label.
void TPianoNotes::showName(int note) {
    name_->setText(note > 0 ? QString::fromStdString(SGValueFormat::noteName(note)) : QString());
}
