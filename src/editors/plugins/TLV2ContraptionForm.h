#pragma once

#include <QTimer>
#include <vector>

#include "editors/TSliderRowsForm.h"

class QLabel;
class LV2SignalProcessor;

// The generic editor of every LV2 plug-in: a row per control port in port order. Inputs show as
// their ports describe them: a slider over the port's range, a whole-number field for integer
// ports, a check box for toggles and a list of the scale points for enumerations. Outputs
// show their values, read-only, updated while the window is open.
class TLV2ContraptionForm : public TSliderRowsForm {
public:
    static constexpr int kRowsPerColumn = 12;

    explicit TLV2ContraptionForm(VTContraption& contraption);

    // The value labels of the control outputs, in port order.
    QLabel& OutputLabel(int k) const { return *outputs_[static_cast<std::size_t>(k)]; }
    int OutputCount() const { return static_cast<int>(outputs_.size()); }
    // Reads the control outputs' present values into their labels.
    void ShowOutputs();

private:
    void addInputRow(int k);
    void addToggle(int k, const char* caption);
    void addEnumeration(int k, const char* caption);
    void nextColumnIfFull();

    LV2SignalProcessor* plugin_;
    std::vector<QLabel*> outputs_;
    int rows_ = 0;
    QTimer outputTimer_;
};
