// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/plugins/TVSTContraptionForm.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>
#include <algorithm>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionMaker.h"
#include "document/VTDocument.h"
#include "editors/VTPropertyValue.h"
#include "editors/VTSignalLock.h"
#include "editors/plugins/VTPluginEditorIdle.h"
#include "editors/plugins/VTX11Display.h"
#include "library/plugins/VSTPluginEditor.h"
#include "library/plugins/VSTPluginText.h"
#include "library/plugins/VSTSignalProcessor.h"

namespace {

// Indices of the grid's three columns: name, the plug-in's display text, and the unit label.
constexpr int kNameColumn = 0, kDisplayColumn = 1, kLabelColumn = 2;
constexpr int kRowHeight = 15;
constexpr int kNoteHeight = 30;

// Reads one of the plug-in's texts for a parameter, no longer than limit; names and labels use 8
// and display texts use 9.
QString pluginText(VSTABI::Effect& effect, std::int32_t opcode, int index, std::size_t limit) {
    return QString::fromStdString(VSTPluginText::read(effect, opcode, index, limit));
}

}  // namespace

// The generic widgets, the panel and the switch are built even without a VST plug-in, so the
// accessors always have objects; only the parameter rows need plugin_.
TVSTContraptionForm::TVSTContraptionForm(VTContraption& contraption)
    : TContraptionForm(contraption),
      plugin_(dynamic_cast<VSTSignalProcessor*>(&contraption.processor())) {
    setWindowTitle(QString::fromStdString(contraption.maker().name()));
    buildGeneric();
    panel_ = new QWidget(clientArea());
    panel_->hide();
    switch_ = std::make_unique<VTPluginEditorSwitch>(*this, [this] { SwitchEditor(); });
    SwitchButton().setVisible(HasPluginEditor());
    // The first sizing uses the narrowest name column; once the names are in, layOutGeneric may
    // widen it and the size is set again.
    setClientSize(genericWidth_, kGenericHeight);

    if (!plugin_) return;
    // Each row gets the name with its full text as a tool tip, an empty display cell that
    // readDisplay fills, and the label; every parameter's notification goes to refreshParameter.
    for (int i = 0; i < parameterCount(); ++i) {
        VSTABI::Effect& effect = plugin_->effect();
        auto* name = new QTableWidgetItem(pluginText(effect, VSTABI::effGetParamName, i, 8));
        name->setToolTip(name->text());
        grid_->setItem(i, kNameColumn, name);
        grid_->setItem(i, kDisplayColumn, new QTableWidgetItem());
        grid_->setItem(i, kLabelColumn,
                       new QTableWidgetItem(pluginText(effect, VSTABI::effGetParamLabel, i, 8)));
        readDisplay(i);
        bindNotify([this, i] { refreshParameter(i); }, i);
    }
    layOutGeneric();
    setClientSize(genericWidth_, kGenericHeight);
    // Selecting the first row gives the captions and the slider a parameter to show.
    if (parameterCount() > 0) selectRow(0);
    // What the plug-in automated before the window was there is shown by the rows already.
    plugin_->automatedParameters().clear();
}

// The idle callback is removed before the editor closes, so IdleTick cannot reach a closing
// editor.
TVSTContraptionForm::~TVSTContraptionForm() {
    VTPluginEditorIdle::remove(this);
    closePluginEditor();
}

// The grid's row count comes from parameterCount, so it has 0 rows without a plug-in.
void TVSTContraptionForm::buildGeneric() {
    generic_ = new QWidget(clientArea());
    grid_ = new QTableWidget(parameterCount(), 3, generic_);
    grid_->setColumnWidth(kDisplayColumn, 55);
    grid_->setColumnWidth(kLabelColumn, 68);
    grid_->setTextElideMode(Qt::ElideMiddle);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Right-clicks in the grid are caught in eventFilter.
    grid_->viewport()->installEventFilter(this);
    // A click in the display or label column moves to the row's name cell through selectRow; the
    // call that lands on the name cell of the row already selected is not handled again, which
    // stops the loop.
    QObject::connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (row >= 0 && (column != kNameColumn || row != selected_)) selectRow(row);
    });

    // The captions' left edge and width are set by layOutGeneric; only their heights are fixed
    // here.
    name_ = addLabel("Name", 0, 4, 0);
    value_ = addLabel("Value", 0, 20, 0);
    label_ = addLabel("Label", 0, 36, 0);
    note_ = addLabel({}, 4, kGenericHeight, 0);
    note_->setWordWrap(true);
    note_->setFixedHeight(kNoteHeight - 2);
    note_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Moved under generic_ so that hiding the generic editor hides the captions, note and slider
    // with it.
    for (QLabel* l : {name_, value_, label_, note_}) l->setParent(generic_);
    note_->hide();
    slider_ = new KDQtHosted<KDDWSlider>(generic_);
    // The slider runs from 0 to 1.
    Slider().SetMax(1.0);
    Slider().SetMin(0.0);
    Slider().OnChange = [this](KDDWSlider&, double v) { SliderChanged(v); };
    layOutGeneric();
}

void TVSTContraptionForm::layOutGeneric() {
    // Names the plug-in gives are short but not narrow ("Waveform", "VCF Reso"): the column
    // takes the widest, and a few wide letters more are elided rather than widen the window.
    const QAbstractItemView& view = *grid_;  // where the size hint is public
    // A hint of 90 gives a name column of 90 and a width of 250 + 35 = 285; hints below 55 give
    // 55, and above 120 give 120, where names are elided.
    const int nameWidth =
        std::clamp(view.sizeHintForColumn(kNameColumn), kNameColumnWidth, kNameColumnLimit);
    const int wider = nameWidth - kNameColumnWidth;
    genericWidth_ = kGenericWidth + wider;
    generic_->setGeometry(0, 0, genericWidth_, kGenericHeight + kNoteHeight);
    grid_->setColumnWidth(kNameColumn, nameWidth);
    grid_->setGeometry(2, 2, nameWidth + 55 + 68 + 20, 206);
    // The captions start 4 pixels right of the grid: a grid at x 2 with width 233 has right() 234,
    // so they start at 238 and are 285 - 238 = 47 wide.
    const int captionsLeft = grid_->geometry().right() + 4;
    const int captionsWidth = genericWidth_ - captionsLeft;
    for (QLabel* l : {name_, value_, label_}) {
        l->move(captionsLeft, l->y());
        l->setFixedWidth(captionsWidth);
    }
    note_->setFixedWidth(genericWidth_ - 8);
    // The slider sits under the captions, indented 8 pixels.
    slider_->setGeometry(captionsLeft + 8, 58, 24, 140);
}

// Returns 0 when there is no VST plug-in, so the loops over parameters run zero times.
int TVSTContraptionForm::parameterCount() const { return plugin_ ? plugin_->parameterCount() : 0; }

// Out-of-range rows are ignored; selected_ is set before setCurrentCell, so the cell-change
// handler sees this row already selected and does not call back.
void TVSTContraptionForm::selectRow(int row) {
    if (row < 0 || row >= parameterCount()) return;
    selected_ = row;
    grid_->setCurrentCell(row, kNameColumn);
    showSelected();
}

void TVSTContraptionForm::showSelected() {
    // -1 means no row has been selected yet.
    if (selected_ < 0) return;
    // The caption is narrower than the column: a long name is elided there too.
    const QString name = grid_->item(selected_, kNameColumn)->text();
    name_->setText(name_->fontMetrics().elidedText(name, Qt::ElideMiddle, name_->width()));
    name_->setToolTip(name);
    value_->setText(grid_->item(selected_, kDisplayColumn)->text());
    label_->setText(grid_->item(selected_, kLabelColumn)->text());
    VSTABI::Effect& effect = plugin_->effect();
    // While showing_ is set, SliderChanged ignores the change that setting the slider's value may
    // report, so showing a row is not taken as an edit.
    showing_ = true;
    Slider().SetEnabled(true);
    // Without a getParameter entry the slider shows 0.
    Slider().SetValue(effect.getParameter ? effect.getParameter(&effect, selected_) : 0.0);
    showing_ = false;
}

void TVSTContraptionForm::readDisplay(int i) {
    grid_->item(i, kDisplayColumn)
        ->setText(pluginText(plugin_->effect(), VSTABI::effGetParamDisplay, i, 9));
}

void TVSTContraptionForm::SliderChanged(double v) {
    // Only a slider moved by the user while a row is selected in its name column sets a value.
    if (showing_ || selected_ < 0 || grid_->currentColumn() != kNameColumn) return;
    // The property takes the value as any control's does, so the document, its history and
    // its file follow; the plug-in has it at once rather than at the next block.
    VTPropertyValue::set(plugin_->parameter(selected_), v);
    // The display is read back after the push, so the row and the caption show the plug-in's text
    // for the new value.
    pushParameter(selected_);
    readDisplay(selected_);
    value_->setText(grid_->item(selected_, kDisplayColumn)->text());
    userEdited();
}

void TVSTContraptionForm::pushParameter(int i) {
    // The signal lock is held while the plug-in takes the value.
    VTSignalLock lock(plugin_->context());
    plugin_->pushParameter(i);
}

// Indices past the plug-in's parameters are ignored; the captions and the slider refresh only for
// the selected row.
void TVSTContraptionForm::refreshParameter(int i) {
    if (!plugin_ || i >= parameterCount()) return;
    pushParameter(i);
    readDisplay(i);
    if (i == selected_) showSelected();
}

// ---- the plug-in's own editor ----------------------------------------------------------------

bool TVSTContraptionForm::HasPluginEditor() const {
    // False without a VST plug-in.
    return plugin_ && VSTPluginEditor::declared(plugin_->effect());
}

QString TVSTContraptionForm::Note() const { return note_->isVisible() ? note_->text() : QString(); }

// Opens the window; with a plug-in the idle callback runs even without an editor, because it also
// collects automation.
void TVSTContraptionForm::open(const std::string& caption, int editorLeft, int editorTop) {
    // Sized for the plug-in's editor before the window shows, so that opening a document with
    // the window open does not count as a change of its size.
    const QSize size = HasPluginEditor() && VTX11Display::available() ? askEditorSize() : QSize();
    if (!size.isEmpty()) setClientSize(size.width(), size.height());
    TContraptionForm::open(caption, editorLeft, editorTop);
    if (plugin_) VTPluginEditorIdle::add(this, [this] { IdleTick(); });
    if (HasPluginEditor()) ShowPluginEditor();
}

QSize TVSTContraptionForm::askEditorSize() {
    const PluginEditor::Size size = VSTPluginEditor::sizeOf(plugin_->effect());
    return {size.width, size.height};
}

// An editor already open is kept; either way the switch button and the result reflect whether one
// is showing.
bool TVSTContraptionForm::ShowPluginEditor() {
    if (!HasPluginEditor()) return false;
    if (!editor_) openPluginEditor();
    switch_->setDown(ShowsPluginEditor());
    return ShowsPluginEditor();
}

bool TVSTContraptionForm::openPluginEditor() {
    if (!VTX11Display::available()) {
        showGeneric("The plug-in's own editor needs an X11 display; its parameters are shown.");
        return false;
    }
    // X errors are trapped from here; the error counts below tell whether opening caused any.
    VTX11Display::trapErrors();
    const QSize size = askEditorSize();
    if (size.isEmpty()) {
        showGeneric("The plug-in gave no size for its editor; its parameters are shown.");
        return false;
    }
    // The generic editor is hidden and the window takes the editor's size before the editor
    // exists.
    generic_->hide();
    panel_->setGeometry(0, 0, size.width(), size.height());
    setClientSize(size.width(), size.height());
    // A native window of its own, without making the pane's windows native too.
    panel_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    panel_->setAttribute(Qt::WA_NativeWindow);
    panel_->show();
    // The count is taken before the display is synced and the editor opens; the second sync
    // flushes what opening sent, so errors it caused are counted.
    const std::uint64_t errorsBefore = VTX11Display::errorCount();
    VTX11Display::sync();
    std::string error;
    editor_ = VSTPluginEditor::open(plugin_->effect(), static_cast<std::uintptr_t>(panel_->winId()),
                                    error);
    if (!editor_) {
        showGeneric(QString::fromStdString(error) + "; its parameters are shown.");
        return false;
    }
    VTX11Display::sync();
    if (VTX11Display::errorCount() != errorsBefore) {
        // The editor opened but raised X errors, so it is closed again and the generic editor
        // shows the error.
        closePluginEditor();
        showGeneric("The plug-in's editor failed with an X error (" +
                    QString::fromStdString(VTX11Display::lastError()) +
                    "); its parameters are shown.");
        return false;
    }
    return true;
}

// Nothing happens when no editor is open; after closing one, the display is synced to flush what
// the closing sent.
void TVSTContraptionForm::closePluginEditor() {
    if (!editor_) return;
    editor_.reset();
    VTX11Display::sync();
}

void TVSTContraptionForm::ShowGenericEditor() {
    showGeneric({});
    switch_->setDown(ShowsPluginEditor());
}

// Any editor is closed, then the generic editor shows, its height growing by kNoteHeight while a
// note is visible: 210, or 240 with a note.
void TVSTContraptionForm::showGeneric(const QString& note) {
    closePluginEditor();
    panel_->hide();
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    generic_->show();
    setClientSize(genericWidth_, kGenericHeight + (note.isEmpty() ? 0 : kNoteHeight));
    switch_->setDown(ShowsPluginEditor());
}

void TVSTContraptionForm::SwitchEditor() {
    if (editor_)
        ShowGenericEditor();
    else
        ShowPluginEditor();
}

// An X error raised while the editor idles closes it and shows the generic editor with the error;
// automation is taken either way.
void TVSTContraptionForm::IdleTick() {
    if (editor_) {
        const std::uint64_t errorsBefore = VTX11Display::errorCount();
        editor_->idle();
        if (VTX11Display::errorCount() != errorsBefore)
            showGeneric("The plug-in's editor failed with an X error (" +
                        QString::fromStdString(VTX11Display::lastError()) +
                        "); its parameters are shown.");
    }
    takeAutomation();
}

// takeAny is the quick check; each parameter actually taken is then reported, and the edit is
// recorded only if at least one was.
void TVSTContraptionForm::takeAutomation() {
    VTStaleControls& automated = plugin_->automatedParameters();
    if (!automated.takeAny()) return;
    bool any = false;
    for (int i = 0; i < automated.count(); ++i) {
        if (!automated.take(i)) continue;
        propertyChanged(i, true);
        any = true;
    }
    if (!any) return;
    // A change the plug-in made (in its own editor, mostly) is the user's: it forgets the
    // preset, marks the document and becomes an undo step, merged while the editor keeps
    // moving the same parameters.
    if (VTDocument* document = VTDocument::Instance()) document->Edits().SetControl(panel_);
    userEdited();
}

void TVSTContraptionForm::resizeEvent(QResizeEvent* e) {
    TContraptionForm::resizeEvent(e);
    if (switch_) switch_->place();
}

// A right press over a row opens that parameter's menu; right presses are consumed even below the
// last row, so they never change the selection.
bool TVSTContraptionForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            const int row = grid_->rowAt(press->position().toPoint().y());
            if (row >= 0) popupParameterMenu(press->globalPosition().toPoint(), row);
            return true;
        }
    }
    return TContraptionForm::eventFilter(watched, event);
}
