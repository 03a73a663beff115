// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QString>
#include <memory>

#include "editors/TContraptionForm.h"
#include "editors/plugins/VTPluginEditorSwitch.h"
#include "library/plugins/PluginEditor.h"
#include "ui/KDDWSlider.h"
#include "ui/qt/KDQtHosted.h"

class QLabel;
class QTableWidget;
class VSTSignalProcessor;

// A hosted plug-in's editor window. A plug-in with an editor of its own shows it, embedded in
// a native X11 child window of the client area sized as the plug-in asks; a button in the
// header switches to the generic editor and back. The generic editor is a row per parameter
// with its name, the plug-in's own display of the value and the value's label; beside it the
// selected parameter's three texts and a slider that sets the parameter's value.
// A plug-in editor that cannot be shown leaves the generic one, with a note saying why.
class TVSTContraptionForm : public TContraptionForm {
public:
    // The generic editor's size with its narrowest name column; names wider than that widen
    // the column and the window, up to kNameColumnLimit, past which they are elided in the
    // middle (the full name is the cell's tool tip).
    static constexpr int kGenericWidth = 250, kGenericHeight = 210;
    static constexpr int kNameColumnWidth = 55, kNameColumnLimit = 120;

    explicit TVSTContraptionForm(VTContraption& contraption);
    // Closes the plug-in's editor while the plug-in is still there.
    ~TVSTContraptionForm() override;

    QTableWidget& Grid() const { return *grid_; }
    QLabel& NameCaption() const { return *name_; }
    QLabel& ValueCaption() const { return *value_; }
    QLabel& LabelCaption() const { return *label_; }
    KDDWSlider& Slider() const { return slider_->control(); }
    int selectedRow() const { return selected_; }
    // The generic editor's width, its name column sized to the names.
    int GenericWidth() const { return genericWidth_; }

    // Selects a parameter's row (always in its first column).
    void selectRow(int row);
    // The slider moved by the user: the parameter's property takes the value, as a change of
    // the user's (preset forgotten, document marked, one undo step a drag), and the plug-in
    // has it at once.
    void SliderChanged(double value);

    // ---- the plug-in's own editor
    // Whether the plug-in declares an editor of its own, and whether it is showing.
    bool HasPluginEditor() const;
    bool ShowsPluginEditor() const { return editor_ != nullptr; }
    // Opens the plug-in's editor in the window; false when it failed (the generic editor stays,
    // and the note says why).
    bool ShowPluginEditor();
    void ShowGenericEditor();
    // The header button's action: the other editor.
    void SwitchEditor();
    // The panel the plug-in's editor window is a child of, sized as the plug-in asked.
    QWidget& EditorPanel() const { return *panel_; }
    // What the generic editor says about the plug-in's editor; empty when nothing went wrong.
    QString Note() const;
    KDQtHosted<KDFlatButton>& SwitchButton() const { return switch_->button(); }
    // The idle timer's call: the plug-in's editor idles, and what the plug-in automated
    // meanwhile reaches the controls and the history.
    void IdleTick();

    void open(const std::string& caption, int editorLeft, int editorTop) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Parameter i refreshed (a controller, a preset, a document): the plug-in gets a changed
    // value at once, and the row shows what the plug-in makes of it.
    void refreshParameter(int i);
    // A changed property of parameter i reaches the plug-in now, under the signal lock, and
    // not again at the next block.
    void pushParameter(int i);
    void readDisplay(int i);
    void showSelected();
    int parameterCount() const;
    void buildGeneric();
    // Sizes the name column to the longest name (within its limits) and places the grid, the
    // captions and the slider around it.
    void layOutGeneric();
    // The editor rectangle's size; empty when the plug-in gives none.
    QSize askEditorSize();
    bool openPluginEditor();
    void closePluginEditor();
    void showGeneric(const QString& note);
    void takeAutomation();

    VSTSignalProcessor* plugin_;
    QWidget* generic_;
    QTableWidget* grid_;
    QLabel* name_;
    QLabel* value_;
    QLabel* label_;
    QLabel* note_;
    KDQtHosted<KDDWSlider>* slider_;
    QWidget* panel_;
    std::unique_ptr<VTPluginEditorSwitch> switch_;
    int genericWidth_ = kGenericWidth;
    int selected_ = -1;
    bool showing_ = false;
    std::unique_ptr<PluginEditor> editor_;
};
