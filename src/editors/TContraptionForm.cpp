// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/TContraptionForm.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <set>

#include "contraptions/VTContraption.h"
#include "document/VTDocument.h"
#include "editors/VTCheckBoxBinding.h"
#include "editors/VTFormHeader.h"
#include "editors/VTNotifyEventBinding.h"
#include "editors/VTNullBinding.h"
#include "editors/VTNumberEditBinding.h"
#include "editors/VTParameterDialogs.h"
#include "editors/VTPresetButton.h"
#include "editors/VTPropertiesPane.h"
#include "editors/VTRangeSliderBinding.h"
#include "editors/VTValueBinding.h"
#include "editors/VTValueHintWindow.h"
#include "params/SGDoubleProperty.h"
#include "params/SGIntProperty.h"
#include "ui/KDDWKnob.h"
#include "ui/KDDWSlider.h"

namespace {

// Every form registers itself here from its constructor and removes itself in its destructor. The
// function-local static exists from its first call, so it is ready before any form is built.
std::vector<TContraptionForm*>& formList() {
    static std::vector<TContraptionForm*> forms;
    return forms;
}

// Rounds a positive length up to the next multiple of kGrid, and turns zero or a negative length
// into 0. With grid g: 1 gives g, g stays g, and g + 1 gives 2g.
int roundUpToGrid(int v) {
    const int g = TContraptionForm::kGrid;
    return v <= 0 ? 0 : (v + g - 1) / g * g;
}

}  // namespace

// Builds a frameless top-level widget. The header sits at the top and the client area sits
// directly below it, where addLabel and the bound controls are placed.
TContraptionForm::TContraptionForm(VTContraption& contraption)
    : QWidget(nullptr, Qt::FramelessWindowHint),
      contraption_(contraption),
      hintWindow_(std::make_unique<VTValueHintWindow>()) {
    setAutoFillBackground(true);
    header_ = new VTFormHeader(*this);
    client_ = new QWidget(this);
    // The client starts below the header. resizeEvent keeps the two aligned when the window
    // changes size.
    client_->move(0, VTFormHeader::kHeight);
    buildParameterMenu();
    header_->closeButton().control().OnClick = [this](KDControl&) {
        // The window is destroyed by its owner; not while its own button is still handling
        // the click.
        QTimer::singleShot(0, this, [this] { contraption_.formState().closeEditor(); });
    };
    header_->helpButton().control().OnClick = [this](KDControl&) { contraption_.showHelp(); };
    // Gives a starting size. setClientSize adds the header height and setContentBounds rounds both
    // sides up to the grid, so the window can end up larger than 150 by 40 plus the header.
    setClientSize(150, 40);
    // The form is added to the list only once it is fully built, so refreshTickAll never reaches a
    // half-made form.
    formList().push_back(this);
}

// Removing the form from the list first lets a refreshTickAll pass that is already running skip
// it. The bindings, which were given *this, are released here in the body, while every other
// member of the form still exists.
TContraptionForm::~TContraptionForm() {
    auto& forms = formList();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    bindings_.clear();
    notifiers_.clear();
    hintWindow_.reset();
    // The pane is told only after the window is hidden.
    if (pane_) {
        hide();
        pane_->formClosed(this);
    }
}

const std::vector<TContraptionForm*>& TContraptionForm::openForms() { return formList(); }

VTPresetButton& TContraptionForm::presetButton() const { return header_->presetButton(); }

// Keeps the current top-left corner and makes the whole window the client size plus the header
// height. It then snaps through setContentBounds, so a client of 150 by 40 gives a height of 40 +
// kHeight, rounded up to the grid.
void TContraptionForm::setClientSize(int width, int height) {
    client_->resize(width, height);
    const QRect bounds(geometry().topLeft(), QSize(width, height + VTFormHeader::kHeight));
    setContentBounds(bounds);
}

// A width of 0 or less leaves the label at its natural width. Vertical centring is always added to
// whatever horizontal alignment is asked for.
QLabel* TContraptionForm::addLabel(const QString& text, int x, int y, int width,
                                   Qt::Alignment alignment) {
    auto* label = new QLabel(text, client_);
    label->move(x, y);
    if (width > 0) label->setFixedWidth(width);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// ---- bindings ----------------------------------------------------------------------------

VTPropertyControlBinding& TContraptionForm::addBinding(
    std::unique_ptr<VTPropertyControlBinding> binding) {
    // The reference is taken before the move empties the unique_ptr. bindings_ is looked up with
    // equal_range, so several bindings can share one property index.
    VTPropertyControlBinding& added = *binding;
    const int index = binding->propertyIndex;
    bindings_.emplace(index, std::move(binding));
    return added;
}

// A control more than twice as wide as it is tall gets its readout 5 px right of its right edge,
// centred vertically. Any other control gets it centred underneath. For a 30 by 30 knob the width
// is max(40, 40) = 40; for a 50 wide knob it is 60.
QRect TContraptionForm::readoutPlace(const QWidget& control) const {
    const QRect c = control.geometry();
    if (c.width() > 2 * c.height())
        return {c.right() + 5, c.center().y() - VTValueReadout::kHeight / 2 + 1, kReadoutWidth,
                VTValueReadout::kHeight};
    // Centred under the control, as wide as the knobs of a mixer stand apart.
    const int width = std::max(c.width() + 10, 40);
    return {c.center().x() + 1 - width / 2, c.bottom() + 1, width, VTValueReadout::kHeight};
}

VTPropertyControlBinding& TContraptionForm::bindKnob(KDDWKnob& knob, const std::string& name,
                                                     int notifierId) {
    return addBinding(std::make_unique<VTValueBinding<KDDWKnob>>(*this, knob, name, notifierId));
}

VTPropertyControlBinding& TContraptionForm::bindSlider(KDDWSlider& slider, const std::string& name,
                                                       int notifierId) {
    return addBinding(
        std::make_unique<VTValueBinding<KDDWSlider>>(*this, slider, name, notifierId));
}

VTPropertyControlBinding& TContraptionForm::bindRangeSlider(KDRangeSlider& slider,
                                                            const std::string& name,
                                                            int notifierId) {
    return addBinding(std::make_unique<VTRangeSliderBinding>(*this, slider, name, notifierId));
}

VTPropertyControlBinding& TContraptionForm::bindNumberEdit(KDNumberEdit& edit,
                                                           const std::string& name,
                                                           int notifierId) {
    // The binding type follows the property's type code. Only IntType gets the int binding; every
    // other type is edited as a double.
    SGPropertyTable& table = contraption_.processor().propertyTable();
    const bool isInt = table.findProperty(name).typeCode() == SGProperty::IntType;
    std::unique_ptr<VTPropertyControlBinding> b;
    if (isInt)
        b = std::make_unique<VTNumberEditBinding<SGIntProperty, int>>(*this, edit, name,
                                                                      notifierId);
    else
        b = std::make_unique<VTNumberEditBinding<SGDoubleProperty, double>>(*this, edit, name,
                                                                            notifierId);
    return addBinding(std::move(b));
}

VTPropertyControlBinding& TContraptionForm::bindCheckBox(QCheckBox& box, const std::string& name,
                                                         bool checkedMeans, int notifierId) {
    return addBinding(
        std::make_unique<VTCheckBoxBinding>(*this, box, name, checkedMeans, notifierId));
}

VTPropertyControlBinding& TContraptionForm::bindNotify(std::function<void()> callback,
                                                       const std::string& name, int notifierId) {
    return addBinding(
        std::make_unique<VTNotifyEventBinding>(*this, std::move(callback), name, notifierId));
}

// Same as the name overload, but for a property already known by its index in the property table.
VTPropertyControlBinding& TContraptionForm::bindNotify(std::function<void()> callback,
                                                       int propertyIndex, int notifierId) {
    return addBinding(std::make_unique<VTNotifyEventBinding>(*this, std::move(callback),
                                                             propertyIndex, notifierId));
}

VTPropertyControlBinding& TContraptionForm::bindNull(const std::string& name, int notifierId) {
    return addBinding(std::make_unique<VTNullBinding>(*this, name, notifierId));
}

// A second call with the same id replaces the earlier callback.
void TContraptionForm::addNotifier(int id, std::function<void()> callback) {
    notifiers_[id] = std::move(callback);
}

// An unknown id, or an id whose callback is empty, does nothing.
void TContraptionForm::callNotifier(int id) {
    auto it = notifiers_.find(id);
    if (it != notifiers_.end() && it->second) it->second();
}

// ---- parameter pop-up menu ---------------------------------------------------------------

void TContraptionForm::buildParameterMenu() {
    QAction* setValue = parameterMenu_.addAction("Set Value...");
    setValue->setObjectName("_VTPropPopupSetValue");
    setValue->setEnabled(false);
    parameterMenu_.addSeparator()->setObjectName("_VTN1");
    QAction* modulation = parameterMenu_.addAction("Setup Modulation...");
    modulation->setObjectName("_VTPropPopupMapModulation");
    parameterMenu_.addSeparator()->setObjectName("_VTN2");
    QAction* quickMap = parameterMenu_.addAction("Quick-map MIDI Controller...");
    quickMap->setObjectName("_VTPropPopupQuickmapMIDI");
    QAction* automation = parameterMenu_.addAction("Quick-map Automation");
    automation->setObjectName("_VTPropPopupQuickmapAutomation");
    automation->setEnabled(false);

    // The handlers read menuProperty_ when the action fires, not when the menu is built, so they
    // act on whatever the last popupParameterMenu stored. A negative index makes them do nothing.
    // Quick-map also checks the index against the table size before asking for its info.
    QObject::connect(modulation, &QAction::triggered, this, [this] {
        VTParameterDialogs* dialogs = VTParameterDialogs::current();
        if (dialogs && menuProperty_ >= 0) dialogs->setupModulation(contraption_, menuProperty_);
    });
    QObject::connect(quickMap, &QAction::triggered, this, [this] {
        VTParameterDialogs* dialogs = VTParameterDialogs::current();
        SGPropertyTable& table = contraption_.processor().propertyTable();
        if (dialogs && menuProperty_ >= 0 && menuProperty_ < table.count())
            dialogs->quickMapMidi(contraption_, menuProperty_, table.info(menuProperty_));
    });
}

// popup() does not block, so the index is stored here for the action handlers to use later.
void TContraptionForm::popupParameterMenu(QPoint screenPosition, int propertyIndex) {
    menuProperty_ = propertyIndex;
    parameterMenu_.popup(screenPosition);
}

void TContraptionForm::popupParameterMenu(QPoint screenPosition, const std::string& name) {
    // The name is turned into an index; if that lookup gives a negative index, the menu actions do
    // nothing.
    popupParameterMenu(screenPosition, contraption_.processor().propertyTable().indexOf(name));
}

// ---- refreshing --------------------------------------------------------------------------

void TContraptionForm::refreshBinding(VTPropertyControlBinding& binding) {
    // Clearing pending after the refresh stops refreshTick from refreshing this binding again.
    binding.refresh();
    binding.pending = false;
}

// Finds the first binding that holds this very property object, then handles every binding with
// that index through the index overload.
void TContraptionForm::propertyChanged(const SGProperty& property, bool now) {
    for (auto& [index, binding] : bindings_) {
        if (&binding->property != &property) continue;
        propertyChanged(index, now);
        return;
    }
}

// With now false, the matching bindings are only marked pending and refreshTick picks them up
// later. With now true, each binding is refreshed and its notifier is called on its own, so a
// notifier shared by two bindings runs twice here.
void TContraptionForm::propertyChanged(int propertyIndex, bool now) {
    if (propertyIndex < 0) return;
    auto [first, last] = bindings_.equal_range(propertyIndex);
    for (auto it = first; it != last; ++it) {
        VTPropertyControlBinding& binding = *it->second;
        if (!now) {
            binding.pending = true;
            continue;
        }
        refreshBinding(binding);
        if (binding.notifierId != 0) callNotifier(binding.notifierId);
    }
}

// A deferred call only sets a flag, and the next refreshTick then does the whole refresh. A full
// refresh refreshes every binding, runs every notifier once, and finally calls refreshHook.
void TContraptionForm::refreshAll(bool now) {
    if (!now) {
        refreshPending_ = true;
        return;
    }
    for (auto& [index, binding] : bindings_) refreshBinding(*binding);
    for (auto& [id, callback] : notifiers_)
        if (callback) callback();
    refreshHook();
    refreshPending_ = false;
}

void TContraptionForm::refreshFromContraption() {
    refreshAll(true);
    // Besides the values, the preset button caption is brought up to date with the contraption's
    // current preset.
    presetButton().control().SetCaption(VTPresetButton::captionFor(contraption_.currentPreset()));
}

// Stale flags from the contraption become pending marks, and the per-property flags are walked
// only when takeAny reports something. A pending full refresh takes precedence and returns.
// Otherwise each pending binding is refreshed, and the notifier ids are gathered in a set so each
// runs once, in ascending id order.
void TContraptionForm::refreshTick() {
    VTStaleControls& stale = contraption_.staleControls();
    if (stale.takeAny()) {
        const int count = stale.count();
        for (int i = 0; i < count; ++i)
            if (stale.take(i)) propertyChanged(i, false);
    }
    if (refreshPending_) {
        refreshAll(true);
        return;
    }
    std::set<int> notifierIds;
    for (auto& [index, binding] : bindings_) {
        if (!binding->pending) continue;
        refreshBinding(*binding);
        if (binding->notifierId != 0) notifierIds.insert(binding->notifierId);
    }
    for (int id : notifierIds) callNotifier(id);
}

void TContraptionForm::refreshTickAll() {
    // A refresh may open or close windows (a notifier's doing); work on a copy of the list and
    // skip windows that went meanwhile.
    const std::vector<TContraptionForm*> forms = formList();
    for (TContraptionForm* form : forms) {
        // The live list is read again for each form, because an earlier form's refreshTick may
        // have destroyed this one.
        const auto& now = formList();
        if (std::find(now.begin(), now.end(), form) != now.end()) form->refreshTick();
    }
}

namespace {

// The history the window's changes go to; none where no document exists (previews, tests of a
// window alone).
VTPatchEdits* patchEdits() {
    VTDocument* document = VTDocument::Instance();
    return document ? &document->Edits() : nullptr;
}

// The label names the undo step. The codes match presetAction, and 5 (copy) falls through to the
// plain "Preset".
const char* presetActionLabel(int code) {
    switch (code) {
        case 1: return "Recall Preset";
        case 2: return "Store Preset";
        case 3: return "Clear Preset";
        case 4: return "Cut Preset";
        case 6: return "Paste Preset";
        default: return "Preset";
    }
}

}  // namespace

// Any change made by hand means the values no longer match a stored preset, so the preset is
// forgotten and the caption shows "--".
void TContraptionForm::userEdited() {
    contraption_.forgetCurrentPreset();
    presetButton().control().SetCaption("--");
    // The change since the press that started it is one step (merged with the steps before it
    // while the same control keeps changing).
    if (VTPatchEdits* edits = patchEdits()) edits->RecordValues(contraption_);
}

// With a document present, the action runs inside EditValues under its label, so the values it
// changes become one undoable step. Without a document, it simply runs.
void TContraptionForm::runPresetAction(int code, int k) {
    if (VTPatchEdits* edits = patchEdits()) {
        edits->EditValues(contraption_, presetActionLabel(code), [&] { presetAction(code, k); });
        return;
    }
    presetAction(code, k);
}

// Codes 1 to 6 are recall, store, clear, cut, copy and paste on preset k; any other code does
// nothing. Only recall refreshes the controls here.
void TContraptionForm::presetAction(int code, int k) {
    switch (code) {
        case 1:
            contraption_.recallPreset(k);
            refreshAll(true);
            break;
        case 2:
            contraption_.storePreset(k);
            break;
        case 3:
            contraption_.clearPreset(k);
            break;
        case 4:
            contraption_.cutPreset(k);
            break;
        case 5:
            contraption_.copyPreset(k);
            break;
        case 6:
            contraption_.pastePreset(k);
            break;
        default:
            break;
    }
}

// ---- geometry ----------------------------------------------------------------------------

QRect TContraptionForm::snapBounds(const QRect& bounds) {
    // Snapping in content coordinates keeps a window that already sits on the grid where it
    // is, whatever the pane's scroll offsets are.
    const int left = std::max(bounds.left(), 0) / kGrid * kGrid;
    // Left and top are clamped at 0 and rounded down; width and height are rounded up. With grid
    // g, a left of 2g + 3 becomes 2g and a width of g + 1 becomes 2g.
    const int top = std::max(bounds.top(), 0) / kGrid * kGrid;
    return {left, top, roundUpToGrid(bounds.width()), roundUpToGrid(bounds.height())};
}

void TContraptionForm::setContentBounds(const QRect& bounds) {
    const QRect snapped = snapBounds(bounds);
    // Bounds that snap to the current geometry return early, so the pane is not asked to refit.
    if (snapped == geometry()) return;
    setGeometry(snapped);
    if (pane_) pane_->fitContent();
    // A moved or resized editor is kept with the next save but does not mark the document
    // modified, as opening and closing one do not.
}

// Without a pane the offset is (0, 0), so the content and view coordinates coincide.
QPoint TContraptionForm::scrollOffset() const { return pane_ ? pane_->scrollOffset() : QPoint(); }

namespace {

// One axis of placeKept, in 64 bits: a kept place near the limits of int must not overflow.
int placeOnAxis(long long kept, long long length, long long reachStart, long long reachLength,
                long long viewStart, long long viewLength) {
    // A kept span that lies wholly inside the reach is used as it is. Otherwise it is clamped into
    // the view. For a view of 0 to 800 and a length of 200, a kept 5000 becomes 600. A window
    // longer than the view gets last = viewStart, so it lines up with the view's start.
    if (kept >= reachStart && kept + length <= reachStart + reachLength)
        return static_cast<int>(kept);
    const long long last = std::max(viewStart, viewStart + viewLength - length);
    return static_cast<int>(std::clamp(kept, viewStart, last));
}

QRect screenArea(const QWidget& w) {
    // Falls back to the primary screen, and to an empty rectangle when there is no screen at all.
    const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

QPoint TContraptionForm::placeKept(QPoint kept, QSize size, const QRect& reach,
                                   const QRect& view) {
    return {placeOnAxis(kept.x(), size.width(), reach.x(), reach.width(), view.x(), view.width()),
            placeOnAxis(kept.y(), size.height(), reach.y(), reach.height(), view.y(),
                        view.height())};
}

// Inside a pane, anything from the content origin out to the larger of the content size and the
// screen size counts as reachable, since it can be scrolled to.
QRect TContraptionForm::reachableArea() const {
    const QRect screen = screenArea(*this);
    if (!pane_) return screen;
    const QSize content = pane_->content()->size();
    return {0, 0, std::max(content.width(), screen.width()),
            std::max(content.height(), screen.height())};
}

QRect TContraptionForm::visibleArea() const {
    if (!pane_) return screenArea(*this);
    // Inside a pane this is the viewport's rectangle in content coordinates: it starts at the
    // scroll offset and has the viewport's size.
    return {pane_->scrollOffset(), pane_->viewport()->size()};
}

void TContraptionForm::beginHeaderDrag(QPoint headerPosition) {
    raise();
    drag_.begin(headerPosition);
}

void TContraptionForm::dragHeader(QPoint headerPosition) {
    const QPoint step = drag_.move(headerPosition);
    // A zero step, one too small to move the window, changes nothing.
    if (step.isNull()) return;
    // The position is measured in view coordinates, so the change reported to drag_ includes any
    // scrolling caused by the move.
    const QPoint before = pos() - scrollOffset();
    setContentBounds(geometry().translated(step));
    // Where the window actually went on the screen: less than the step at the content's
    // origin, more when the pane scrolled meanwhile.
    drag_.widgetMoved(pos() - scrollOffset() - before);
}

// ---- window ------------------------------------------------------------------------------

void TContraptionForm::setCaption(const std::string& caption) {
    // The caption goes both on the header label and on the window title.
    header_->label().setText(QString::fromStdString(caption));
    setWindowTitle(QString::fromStdString(caption));
}

void TContraptionForm::open(const std::string& caption, int editorLeft, int editorTop) {
    setCaption(caption);
    // The form becomes a child of the pane's content before it is placed, so the position given is
    // in content coordinates.
    if (pane_) setParent(pane_->content(), windowFlags() & ~Qt::Window);
    const QSize size(roundUpToGrid(width()), roundUpToGrid(height()));
    const QPoint kept(editorLeft, editorTop);
    // A place kept from a document is checked against the reachable and visible areas. A place
    // chosen by openAtFreePlace is used unchanged.
    QPoint at = placingFree_ ? kept : placeKept(kept, size, reachableArea(), visibleArea());
    // Editors kept in a document may have grown since (or been moved by hand in the file):
    // none opens over another's header. A place brought into view from far away is left as
    // it is, in view.
    if (pane_ && !placingFree_ && at == kept)
        at = pane_->clearOfHeaders(QRect(at, size), kGrid, this);
    setContentBounds(QRect(at, size));
    if (pane_) pane_->formOpened(this);
    // The baseline taken on opening gives the first recorded edit its starting values.
    if (VTPatchEdits* edits = patchEdits()) edits->TakeBaseline(contraption_);
    // Only the children that exist at this point get the filter.
    watchPresses();
    show();
    // Measured again now that the window shows: the pane's content grows to hold it, so a
    // window wider or taller than the view can be scrolled to.
    if (pane_) pane_->fitContent();
    // A full refresh makes the controls show the contraption's current values once the window is
    // visible.
    refreshAll(true);
}

void TContraptionForm::openAtFreePlace(const std::string& caption) {
    // Measured before the window joins the pane, so it does not count itself.
    const QSize snapped(roundUpToGrid(width()), roundUpToGrid(height()));
    // Without a pane the window opens at (0, 0).
    const QPoint at = pane_ ? pane_->freePlace(snapped, kGrid) : QPoint();
    // The pane's own choice is taken as it is: only places a document kept are checked.
    placingFree_ = true;
    // placingFree_ is true only during this one open call.
    open(caption, at.x(), at.y());
    placingFree_ = false;
}

void TContraptionForm::bringIntoView() {
    raise();
    // Zero margins scroll only as far as needed to show the window.
    if (pane_) pane_->ensureWidgetVisible(this, 0, 0);
}

void TContraptionForm::watchPresses() {
    // Any press in the window brings it to the front, also on the controls that take it.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// The filter never consumes an event: it raises the window, notes the gesture, and passes the
// event on.
bool TContraptionForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        raise();
    watchGesture(event->type(), watched);
    return QWidget::eventFilter(watched, event);
}

// A press or double-click starts a gesture, and a release ends it. A key press, wheel turn or drop
// only records the control and takes a baseline, without a gesture. With no document, nothing is
// recorded.
void TContraptionForm::watchGesture(QEvent::Type type, const QObject* control) {
    VTPatchEdits* edits = patchEdits();
    if (!edits) return;
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            edits->SetControl(control);
            // What the user is about to change starts from the values as they are now, and
            // everything until the release is one gesture (a knob dragged however slowly).
            edits->TakeBaseline(contraption_);
            edits->History().beginGesture();
            break;
        case QEvent::MouseButtonRelease:
            edits->History().endGesture();
            break;
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::Drop:
            edits->SetControl(control);
            edits->TakeBaseline(contraption_);
            break;
        default:
            break;
    }
}

// Presses on the form itself, and not on a child, arrive here and are handled like the filtered
// ones.
void TContraptionForm::mousePressEvent(QMouseEvent* e) {
    raise();
    watchGesture(e->type(), this);
    QWidget::mousePressEvent(e);
}

void TContraptionForm::resizeEvent(QResizeEvent*) {
    header_->setGeometry(0, 0, width(), VTFormHeader::kHeight);
    // The client fills everything below the header. Its height is clamped at 0 for a window
    // shorter than the header.
    client_->setGeometry(0, VTFormHeader::kHeight, width(),
                         std::max(0, height() - VTFormHeader::kHeight));
    placeHeaderGroup();
}

// Moving the window changes which part of it the view shows, so the header group is placed again.
void TContraptionForm::moveEvent(QMoveEvent*) { placeHeaderGroup(); }

void TContraptionForm::placeHeaderGroup() {
    // The part of the window the pane's view shows, in the window's coordinates.
    const QRect visible =
        pane_ && parentWidget() == pane_->content() ? visibleArea().translated(-pos()) : QRect();
    header_->placeGroup(visible);
}

void TContraptionForm::paintEvent(QPaintEvent*) {
    // No system frame: a raised edge marks the window on the patterned pane.
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    // Subtracting 1 puts the lines on the last pixel column and row. Light on the top and left
    // with shadow on the bottom and right gives the raised look.
    const int w = width() - 1, h = height() - 1;
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, h, 0, 0);
    p.drawLine(0, 0, w, 0);
    p.setPen(palette().color(QPalette::Shadow));
    p.drawLine(w, 0, w, h);
    p.drawLine(w, h, 0, h);
}
