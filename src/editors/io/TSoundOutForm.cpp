// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/io/TSoundOutForm.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <cmath>
#include <optional>

#include "audio/VTSoundOut.h"
#include "contraptions/VTContraption.h"
#include "editors/VTDecimalText.h"
#include "editors/VTPropertyControlBinding.h"
#include "editors/VTPropertyValue.h"
#include "editors/VTSignalLock.h"
#include "editors/VTSoundFileChooser.h"
#include "editors/io/VTFileRow.h"

namespace {

// These values are compared with the recorderState parameter. kNoFile means no output file is
// installed, and states above kIdle keep the timer running.
enum RecorderState { kNoFile = -1, kIdle = 0, kRecording = 1, kWaiting = 2, kPlaying = 3 };
// These values are written to the action parameter to stop, play or record.
enum Action { kStop = 0, kPlay = 1, kRecord = 2 };
// These values follow the order of the punch mode list, so a list index is stored as it is.
enum PunchMode { kManual = 0, kSoundInSync = 1, kTimed = 2 };

// The record pictures: a red dot, with two bars over it while waiting for the sound input.
QIcon recordIcon(bool paused) {
    // The pixmap is cleared to transparent so only the dot, and the pause bars, show on the
    // button.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 0, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 12, 12);
    if (paused) {
        p.setBrush(Qt::white);
        p.drawRect(5, 5, 2, 6);
        p.drawRect(9, 5, 2, 6);
    }
    return QIcon(picture);
}

}  // namespace

// For example, 12345 milliseconds becomes the two-decimal text of 12.345 seconds followed by "
// (sec)".
QString TSoundOutForm::durationText(double milliseconds) {
    return twoDecimalsText(milliseconds * 0.001) + " (sec)";
}

TSoundOutForm::TSoundOutForm(VTContraption& contraption)
    : TContraptionForm(contraption), output_(dynamic_cast<VTSoundOut*>(&contraption.processor())) {
    setWindowTitle("Sound Output");
    QWidget* client = clientArea();

    const VTFileRow file(client, "Select Output File", 8, 6, 170);
    open_ = file.open;
    fileLabel_ = file.panel;
    QObject::connect(open_, &QPushButton::clicked, this, [this] { OpenClick(); });
    durationText_ = new QLabel(client);
    durationText_->setGeometry(214, 6, 90, 24);

    addLabel("Record mode:", 8, 38)->setFixedHeight(22);
    fileMode_ = new QComboBox(client);
    fileMode_->addItems({"Append", "Overwrite"});
    fileMode_->setGeometry(96, 38, 110, 22);
    // The list index is written as it is: 0 is Append and 1 is Overwrite.
    QObject::connect(fileMode_, &QComboBox::activated, this, [this](int i) {
        VTPropertyValue::set(output_->fileMode, i);
        userEdited();
    });
    addLabel("Punch mode:", 8, 66)->setFixedHeight(22);
    punchMode_ = new QComboBox(client);
    punchMode_->addItems({"Manual", "SoundIn Sync", "Timed"});
    punchMode_->setGeometry(96, 66, 110, 22);
    // After the punch mode is stored, showState re-runs so the duration edit and its units are
    // enabled only for Timed.
    QObject::connect(punchMode_, &QComboBox::activated, this, [this](int i) {
        VTPropertyValue::set(output_->punchMode, i);
        showState();
        userEdited();
    });
    duration_ = new KDQtHosted<KDNumberEdit>(client);
    duration_->setGeometry(212, 66, 60, 22);
    DurationEdit().SetAutoIncrement(false);
    DurationEdit().SetIncrement(1.0);
    DurationEdit().SetMax(10000);
    DurationEdit().SetMin(0.1);
    durationUnits_ = addLabel("(sec)", 276, 69);
    bindNotify([this] { DurationEdit().SetValue(output_ ? output_->recordDuration.value() : 0); },
               "RecordDuration");
    // The record duration is kept in whole seconds, so a typed 2.7 is stored as 2.
    DurationEdit().OnChange = [this](KDNumberEdit&, double seconds) {
        if (!output_) return;
        output_->recordDuration.setValue(int(std::trunc(seconds)));
        userEdited();
    };

    record_ = new QPushButton(client);
    record_->setGeometry(8, 96, 28, 24);
    QObject::connect(record_, &QPushButton::clicked, this, [this] { RecordClick(); });
    play_ = new QPushButton(client);
    play_->setGeometry(40, 96, 28, 24);
    QObject::connect(play_, &QPushButton::clicked, this, [this] { PlayClick(); });
    track_ = new QSlider(Qt::Horizontal, client);
    track_->setRange(0, 10000);
    track_->setEnabled(false);  // shows where the recorder is; it cannot be moved
    track_->setGeometry(76, 98, 228, 22);

    // Each of these four properties is bound under tag 1. The notifier for tag 1 rebuilds every
    // control through showState.
    for (const char* name : {"OutputFile", "Action", "FileMode", "PunchMode"}) bindNull(name, 1);
    addNotifier(1, [this] { showState(); });
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { TimerTick(); });
    setClientSize(310, 126);
}

// Recording or playing is possible only when an output exists and a file is installed.
bool TSoundOutForm::usable() const { return output_ && output_->recorderState.value() != kNoFile; }

void TSoundOutForm::showRecord(const QString& picture) {
    recordShows_ = picture;
    // "STOP" uses the standard stop icon. Any other name draws the red dot, with bars only for
    // "REC_PAUSED".
    record_->setIcon(picture == "STOP" ? style()->standardIcon(QStyle::SP_MediaStop)
                                       : recordIcon(picture == "REC_PAUSED"));
}

void TSoundOutForm::showPlay(const QString& picture) {
    playShows_ = picture;
    play_->setIcon(
        style()->standardIcon(picture == "STOP" ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
}

void TSoundOutForm::showState() {
    if (!output_) return;
    // Any file mode other than 1 shows as Append. A punch mode outside Manual..Timed shows as
    // Manual.
    fileMode_->setCurrentIndex(output_->fileMode.value() == 1 ? 1 : 0);
    const int punch = output_->punchMode.value();
    punchMode_->setCurrentIndex(punch >= kManual && punch <= kTimed ? punch : kManual);
    duration_->setEnabled(punch == kTimed);
    durationUnits_->setEnabled(punch == kTimed);

    const int state = output_->recorderState.value();
    const bool hasFile = state != kNoFile;
    fileLabel_->setText(hasFile ? VTFileRow::fileNameOf(output_->outputFile.text()) : QString());
    durationText_->setText(hasFile ? durationText(output_->fileDuration.value()) : QString());
    // Play is enabled only when idle or playing. Record is enabled for any state with a file
    // except playing. The record mode can change only when idle.
    const bool busyRecording = state == kRecording || state == kWaiting;
    play_->setEnabled(state == kIdle || state == kPlaying);
    record_->setEnabled(hasFile && state != kPlaying);
    fileMode_->setEnabled(state == kIdle);
    punchMode_->setEnabled(hasFile);
    // Waiting shows the paused dot, recording shows stop, and every other state shows the record
    // dot.
    showRecord(state == kWaiting ? "REC_PAUSED" : busyRecording ? "STOP" : "RECORD");
    showPlay(state == kPlaying ? "STOP" : "PLAY");
    showPosition();
    // The timer runs only for recording, waiting or playing. TimerTick stops it once the recorder
    // is idle with the stop action.
    if (state > kIdle) timer_.start();
}

void TSoundOutForm::showPosition() {
    const double length = output_ ? output_->fileDuration.value() : 0.0;
    // The position is mapped onto 0..10000: 1500 of a 6000 ms file gives 2500. An empty or missing
    // file gives 0.
    track_->setValue(length > 0 ? int(std::trunc(output_->playPosition.value() / length * 10000))
                                : 0);
}

void TSoundOutForm::OpenClick() {
    if (!output_) return;
    const char* current = output_->outputFile.text();
    const std::optional<std::string> chosen =
        VTSoundFileChooser::chooseOutput(this, current ? current : "");
    if (!chosen) return;
    // The file is opened, and the one it replaces finished, while the sound plays on.
    VTSoundOut::Recorder prepared = VTSoundOut::prepareOutputFile(chosen->c_str());
    std::optional<VTSoundOut::Recorder> replaced;
    {
        VTSignalLock lock(output_->context());
        output_->outputFile.setValue(chosen->c_str());
        replaced.emplace(output_->installOutputFile(std::move(prepared)));
    }
    // The replaced recorder is destroyed here, after the lock's scope has ended, so its finishing
    // work runs outside the signal lock.
    replaced.reset();
    showState();
    userEdited();
}

void TSoundOutForm::RecordClick() {
    if (!output_) return;
    // The lock covers the whole handler, so the state that is read and the action that is written
    // agree with each other.
    VTSignalLock lock(output_->context());
    const int state = output_->recorderState.value();
    if (state == kRecording || state == kWaiting) {
        output_->action.setValue(kStop);
    } else if (usable()) {
        output_->action.setValue(kRecord);
        // With SoundIn Sync, the button shows the paused dot until TimerTick sees the state become
        // kRecording. Play and record mode are disabled until the recorder is idle again.
        showRecord(output_->punchMode.value() == kSoundInSync ? "REC_PAUSED" : "STOP");
        play_->setEnabled(false);
        fileMode_->setEnabled(false);
        timer_.start();
    }
}

void TSoundOutForm::PlayClick() {
    if (!output_) return;
    VTSignalLock lock(output_->context());
    // Stopping playback makes recording possible again. Starting playback disables record until
    // the timer sees the recorder idle.
    if (output_->recorderState.value() == kPlaying) {
        output_->action.setValue(kStop);
        showPlay("PLAY");
        record_->setEnabled(true);
    } else if (usable()) {
        output_->action.setValue(kPlay);
        showPlay("STOP");
        record_->setEnabled(false);
        timer_.start();
    }
}

void TSoundOutForm::TimerTick() {
    if (!output_) return;
    showPosition();
    durationText_->setText(durationText(output_->fileDuration.value()));
    const int state = output_->recorderState.value();
    // This is the moment a synced take really starts, when waiting turns into recording, so the
    // paused dot becomes the stop picture.
    if (state == kRecording && recordShows_ == "REC_PAUSED") showRecord("STOP");
    // Idle together with the stop action means the run has ended. Every button goes back to its
    // resting picture and enabled state, and the timer stops.
    if (state == kIdle && output_->action.value() == kStop) {
        showRecord("RECORD");
        showPlay("PLAY");
        record_->setEnabled(true);
        play_->setEnabled(true);
        fileMode_->setEnabled(true);
        timer_.stop();
    }
}
