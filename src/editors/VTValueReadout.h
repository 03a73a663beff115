// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <functional>
#include <string>

class QLineEdit;

// A knob's or a slider's value shown at rest, in its units, beside or under the control. A
// double click (on the readout, or on the control through its binding) opens a field over it
// in which a value is typed: Return takes it, Escape or leaving the field keeps the value.
class VTValueReadout : public QLabel {
public:
    // Height of the one line the readout takes; forms leave this much room for it.
    static constexpr int kHeight = 13;

    explicit VTValueReadout(QWidget* parent);

    void showValue(const std::string& text);
    // Opens the typing field, holding the value shown, all selected.
    void beginTyping();
    bool typing() const { return field_ != nullptr; }
    QLineEdit* field() const { return field_; }

    // Told the text typed when Return is pressed in the field; the field closes after it.
    std::function<void(const std::string& text)> onTyped;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void endTyping(bool take);

    QLineEdit* field_ = nullptr;
};
