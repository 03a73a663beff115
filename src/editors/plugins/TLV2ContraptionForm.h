// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QTimer>
#include <memory>
#include <vector>

#include "editors/TSliderRowsForm.h"
#include "editors/plugins/VTPluginEditorSwitch.h"
#include "library/plugins/PluginEditor.h"

class QLabel;
class LV2SignalProcessor;
class VTLV2PluginUI;

// The generic editor of every LV2 plug-in: a row per control port in port order. Inputs show as
// their ports describe them: a slider over the port's range, a whole-number field for integer
// ports, a check box for toggles and a list of the scale points for enumerations. Outputs
// show their values, read-only, updated while the window is open.
//
// A plug-in with a user interface of its own that embeds in an X11 window shows that instead,
// in a native child window of the client area; a header button switches to the generic rows
// and back. A UI that cannot be shown leaves the rows, with a note saying why.
class TLV2ContraptionForm : public TSliderRowsForm {
public:
    static constexpr int kRowsPerColumn = 12;

    explicit TLV2ContraptionForm(VTContraption& contraption);
    // Closes the plug-in's UI while the plug-in is still there.
    ~TLV2ContraptionForm() override;

    // The value labels of the control outputs, in port order.
    QLabel& OutputLabel(int k) const { return *outputs_[static_cast<std::size_t>(k)]; }
    int OutputCount() const { return static_cast<int>(outputs_.size()); }
    // Reads the control outputs' present values into their labels.
    void ShowOutputs();

    // ---- the plug-in's own user interface
    bool HasPluginEditor() const { return hasUI_; }
    bool ShowsPluginEditor() const { return ui_ != nullptr; }
    // Opens the UI in the window; false when it failed (the note says why).
    bool ShowPluginEditor();
    void ShowGenericEditor();
    void SwitchEditor();
    QWidget& EditorPanel() const { return *panel_; }
    // The UI's own window; 0 while none is open.
    std::uintptr_t PluginWindow() const;
    QString Note() const;
    KDQtHosted<KDFlatButton>& SwitchButton() const { return switch_->button(); }
    // The idle timer's call: the UI idles and hears of the values it has not seen.
    void IdleTick();

    void open(const std::string& caption, int editorLeft, int editorTop) override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void showGeneric(const QString& note);
    void closeUI();
    void fitPanel(PluginEditor::Size size);
    // The UI wrote parameter k: the property takes it, as if the user moved its control.
    void uiWrote(int k, float value);

    void addInputRow(int k);
    void addToggle(int k, const char* caption);
    void addEnumeration(int k, const char* caption);
    // The caption column's width: the longest caption's, within limits.
    int captionWidth() const;
    void nextColumnIfFull();

    LV2SignalProcessor* plugin_;
    std::vector<QLabel*> outputs_;
    int rows_ = 0;
    QTimer outputTimer_;
    bool hasUI_ = false;
    QSize genericSize_;
    std::vector<QWidget*> generic_;
    QLabel* note_ = nullptr;
    QWidget* panel_ = nullptr;
    std::unique_ptr<VTPluginEditorSwitch> switch_;
    std::unique_ptr<VTLV2PluginUI> ui_;
};
