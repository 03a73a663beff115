// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "app/gui/BraskDocAppData.h"
#include "app/gui/BraskDocDialogs.h"
#include "app/gui/TDocumentReadProgress.h"
#include "app/gui/TKeyboardPanel.h"
#include "app/gui/TMeterToolBar.h"
#include "app/gui/TStatusLoadPanel.h"
#include "app/gui/VTAddContraptionDialog.h"
#include "app/gui/VTQtMessageBox.h"
#include "audio/VTIOContraptionPool.h"
#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"
#include "control/VTTransport.h"
#include "document/VTDocument.h"
#include "editors/TContraptionForm.h"
#include "editors/VTFileDrop.h"
#include "editors/VTPropertiesPane.h"
#include "editors/VTQtEditorFactory.h"
#include "editors/VTSoundFileChooser.h"
#include "editors/io/VTDeviceUse.h"
#include "library/plugins/VSTContraptionMaker.h"
#include "library/plugins/PluginFolder.h"
#include "library/plugins/lv2/LV2ContraptionMaker.h"
#include "library/sequencers/VTLoopPlayer.h"
#include "makers/VTPluginMakers.h"
#include "platform/KDTextClipboard.h"
#include "platform/VTHelpViewer.h"
#include "platform/VTMessageBox.h"
#include "platform/VTSettingsKeys.h"
#include "platform/VTSettingsStore.h"
#include "platform/VTVolumeControl.h"
#include "ui/KDPatcherNode.h"
#include "ui/KDPatcherPanel.h"
#include "ui/qt/KDQtBrickTile.h"
#include "ui/qt/KDQtControlWidget.h"
#include "ui/qt/KDQtPatcherWidget.h"
#include "ui/qt/KDQtWinSplit.h"
#include "wave/VTSharedSoundFilePaths.h"
#include "wave/VTSoundFilePaths.h"

namespace {

// Title of every message box the window shows. The window's own title is built separately in
// UpdateCaption.
constexpr const char* kCaption = "Vantrel";
// Shown by EnableAudio when starting audio throws anything. StartAudioForPlay instead shows the
// exception's own text.
constexpr const char* kAudioStartError = "An error occurred while starting real-time audio.";
// The splitter's thickness. LayoutClient places the properties pane this many pixels to the right
// of the patcher pane.
constexpr int kSplitWidth = KDQtWinSplit::kThickness;
// The least room either pane keeps. It is the splitter's least target size, and ClientResized caps
// the splitter at the client width minus this. AlignPatcherLeft halves a patcher width that would
// leave the properties pane less than this.
constexpr int kPaneMargin = 30;
// Until a width is chosen the patcher takes two thirds of the window: the patch is the work.
constexpr int kAutoPatcherThirds = 2;
// Value names under the Meters and Toolbars settings keys. StoreLayout writes them and
// RestoreLayout reads the same names back.
constexpr const char* kInputMetersValue = "InputMeters";
constexpr const char* kOutputMetersValue = "OutputMeters";
constexpr const char* kStateValue = "State";
constexpr const char* kLeftStateValue = "LeftState";
constexpr const char* kLeftDockValue = "LeftDock";
// Device status texts that begin with this prefix mark the output as silent in UpdateDevicePanel.
constexpr const char* kNullOutput = "Null Output";
constexpr const char* kNullOutputStatus = "Null Output \u2014 silent";
const char* const kWarningStyle = "QLabel { color: #b00000; font-weight: bold; }";

// The left area is left out: a toolbar docked "left" lives in the patcher pane's own main window
// (see DockToolbar), never at the window's left edge.
const Qt::ToolBarAreas kOuterAreas =
    Qt::TopToolBarArea | Qt::BottomToolBarArea | Qt::RightToolBarArea;

// Copies the stored bytes into a QByteArray for restoreState. The size is cast to Qt's signed size
// type.
QByteArray toBytes(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// A small picture for a button without a standard icon, so every button is as narrow as the
// others: a glyph drawn in the button text colour.
QIcon glyphIcon(const QString& glyph, const QPalette& palette) {
    // 16 by 16, the icon size both toolbars are given in BuildToolbars.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font = p.font();
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(palette.color(QPalette::ButtonText));
    p.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// The inverse of toBytes: the bytes of saveState as the settings store takes them.
std::vector<std::uint8_t> fromBytes(const QByteArray& b) {
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

// A contraption of the patch whose panel node is gone would be a dangling pointer; every
// look-up of a node's contraption goes through the view.
VTContraption* contraptionOf(KDPatcherNode* node) { return VTPatchView::ContraptionOf(node); }

}  // namespace

// Every action is created by BuildActions with the window as its Qt parent, so the window owns it
// and this struct only points at it. act_ stays null until BuildActions runs, which is why
// UpdateEditControls and the file-state tick test it.
struct TMainForm::Actions {
    QAction *fileNew, *fileOpen, *fileRevert, *fileSave, *fileSaveAs, *fileExport, *fileExit;
    QAction *editUndo, *editRedo, *editCut, *editCopy, *editPaste, *editClear, *editSelectAll,
        *editAdd, *editSettings;
    QAction *viewStatusBar, *viewPatcher, *viewProperties, *viewKeyboard, *viewVolume;
    QAction *viewZoomIn, *viewZoomOut, *viewZoomReset, *ctlSpace;
    QAction *ctlAudio, *ctlMidi, *ctlModulation, *ctlPlay, *ctlStop, *ctlLoop, *ctlChase,
        *ctlGenerate;
    QAction *helpTopics, *helpAbout, *helpKey;
    QAction *btnUndo, *btnPlayFromStart, *btnPlay, *btnRecord, *btnGoToStart, *btnGoToEnd;
    QAction *popupEdit, *popupHelp, *popupDelete, *popupDuplicate, *popupRename;
};

// Default options: the window's own open and save dialogs, the registered plug-in makers with a
// background LV2 scan, and the platform's volume command.
TMainForm::TMainForm(VTMainEngine& engine, VTSettingsStore& settings)
    : TMainForm(engine, settings, Options()) {}

// Order matters below: the document first, then the global message box, clipboard and device
// listener, then the widgets. The engine, view, read progress and observers are wired only once
// the widgets they touch exist.
TMainForm::TMainForm(VTMainEngine& engine, VTSettingsStore& settings, Options options)
    : engine_(engine),
      settings_(settings),
      volumeCommand_(std::move(options.volumeCommand)),
      reload_(settings) {
    resize(706, 396);
    setWindowTitle(kCaption);
    // First, so that a refused second window leaves nothing installed behind it.
    auto dialogs =
        options.dialogs ? std::move(options.dialogs) : std::make_unique<BraskDocDialogs>(this);
    document_ = VTDocument::Create(std::make_unique<BraskDocAppData>(*this), std::move(dialogs));
    // A null document means one already exists. Throwing here, before any global is installed,
    // leaves the earlier window's message box and clipboard in place.
    if (!document_) throw std::logic_error("the program has one main window and one document");
    // Only installed when none is current. The destructor uninstalls it only if it is still the
    // current one.
    if (!VTMessageBox::current()) {
        ownMessageBox_ = std::make_unique<VTQtMessageBox>(this);
        VTMessageBox::setCurrent(ownMessageBox_.get());
    }
    // The destructor uninstalls it only if it is still the current clipboard.
    KDTextClipboard::install(&qtClipboard_);
    // The sound input's editor switching between its device and a file.
    VTDeviceUse::setListener([this] { UpdateDeviceUse(); });
    // Injected plug-in folders bypass both the VST registration and the LV2 scan. The LV2 folder
    // then comes from the options or is empty.
    const PluginFolder& plugins = options.plugins ? *options.plugins : registerPluginMakers();
    // Static, so that lv2Plugins can refer to an empty folder that outlives the constructor.
    static const PluginFolder noPlugins;
    // Reading every LV2 plug-in's description takes a noticeable part of a second: the window
    // does not wait for it.
    const PluginFolder* scanned = options.plugins ? nullptr : readyLV2Plugins();
    // Null means the scan has not finished: it is started now, and AddLV2PluginsWhenScanned polls
    // for its result after the popup is built.
    if (!options.plugins && !scanned) startLV2PluginScan();
    const PluginFolder& lv2Plugins = options.plugins
                                         ? (options.lv2Plugins ? *options.lv2Plugins : noPlugins)
                                         : (scanned ? *scanned : noPlugins);

    // BuildKeyboardPanel needs document_, menus and toolbars need the actions, and BuildToolbars
    // fills the Toolbars submenu made by BuildMenus, so this order is required.
    BuildPanes();
    BuildKeyboardPanel();
    BuildActions();
    BuildMenus();
    BuildToolbars();
    BuildStatusBar();
    // A stored device that is not there is said once, and stays said until the first document
    // opened has had its say.
    deviceNotice_ = engine_.MissingDevicesText();
    // ReportUnreadableSoundFiles takes this notice over (and clears it) after the first document
    // is replaced.
    if (!deviceNotice_.empty()) statusBar()->showMessage(QString::fromStdString(deviceNotice_));

    // The engine is given the document's signal context. DestroyDocument takes it back before the
    // document goes.
    engine_.SetSignalContext(&document_->Context());
    view_ = std::make_unique<VTPatchView>(Patcher());
    // The callback runs at the first progress step of a read, so timers stop and the view lets go
    // of the old contraptions before they are replaced.
    readProgress_ = std::make_unique<TDocumentReadProgress>(this, [this] { LetGoBeforeRead(); });
    document_->SetReadProgress(readProgress_.get());
    view_->SetDocument(document_.get());
    // Each undo-history change refreshes the Undo/Redo captions and the modified marker in the
    // title.
    document_->Edits().SetObserver([this] {
        UpdateEditControls();
        UpdateCaption();
    });
    // The patch clipboard works through the view, so it is made after view_.
    clipboard_ = std::make_unique<VTPatchClipboard>(*view_);
    // After BuildKeyboardPanel, because the selection callback set here calls keyboard_.
    ConnectPatcher();
    // Search paths are read once here. closeEvent writes them back.
    sharedSoundFilePaths().loadSearchPaths(settings_);

    // Needs all four toolbars and the patcher pane, so it comes after BuildToolbars and
    // BuildPanes.
    RestoreLayout();
    // Cut, Copy, Paste and Undo depend on which widget has the focus, so every focus change
    // refreshes them.
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateEditControls(); });
    // After the factory has its makers, which the New submenu lists by index.
    BuildPatcherPopup(plugins, lv2Plugins);
    if (!options.plugins && !scanned) AddLV2PluginsWhenScanned();

    // Ctrl+S and the Save button follow every change of the document, not only the moments
    // the File menu opens: an edit in an editor window tells the window nothing.
    fileStateTimer_.setInterval(250);
    // Every 250 ms: Save/Revert enabling, the title's "*" and the Undo/Redo state of a focused
    // text field.
    connect(&fileStateTimer_, &QTimer::timeout, this, [this] {
        UpdateFileCommandState();
        // Preset slots, editor places and controller mappings mark the document without an
        // undo step; the modified marker follows them here.
        UpdateCaption();
        // Typing in a number field gives it something to undo without telling the window.
        if (act_) UpdateUndoRedo(qobject_cast<QLineEdit*>(focusWidget()));
    });
    fileStateTimer_.start();
    // Dropping a .vtx file on the window opens it through OpenPath, with the same save prompt as
    // Open.
    VTFileDrop::install(*this, {".vtx"}, [this](const std::string& path) { DropDocument(path); });
    // The CPU timer runs once a second and the meter timer every 50 ms. UpdateTransportControls
    // starts and stops both from the audio and MIDI state.
    cpuTimer_.setInterval(1000);
    meterTimer_.setInterval(50);
    connect(&cpuTimer_, &QTimer::timeout, this, [this] { CpuLoadTick(); });
    connect(&meterTimer_, &QTimer::timeout, this, [this] { MeterAndClockTick(); });

    // Initial state of the title, patcher, transport ticks, edit commands and file commands, all
    // taken from the new document.
    UpdateCaption();
    RebuildPatcher();
    UpdateTransportControls();
    UpdateEditControls();
    UpdateFileCommandState();
}

// Takes the window down in the reverse order of construction: signals first, then layout, timers,
// document, editor factory, LV2 scan and the globals this window installed.
TMainForm::~TMainForm() {
    // The focus notice and the children's signals would otherwise reach this window while
    // its base class takes the children down.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    // Every child's connections to this window are cut too, so a signal sent while QMainWindow
    // deletes the children finds no slot here.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // layoutStored_ is set by StoreLayout, so the layout is written once.
    if (!layoutStored_) StoreLayout();
    // The timers stop before the document is destroyed, so no tick reads a document or engine
    // state being taken down.
    cpuTimer_.stop();
    meterTimer_.stop();
    fileStateTimer_.stop();
    // closeEvent may already have destroyed the document; in that case there is nothing to stop
    // here.
    if (document_) {
        // The read progress object dies with this window, so the document is detached from it
        // first.
        document_->SetReadProgress(nullptr);
        engine_.StopAudio();
        DestroyDocument();
    }
    // Reset after the document is gone, since the editors live in the properties pane the factory
    // fills.
    editorFactory_.reset();
    finishLV2PluginScan();
    VTDeviceUse::setListener(nullptr);
    // Only uninstalled if no other clipboard was installed meanwhile.
    if (&KDTextClipboard::current() == &qtClipboard_) KDTextClipboard::install(nullptr);
    if (ownMessageBox_ && VTMessageBox::current() == ownMessageBox_.get())
        VTMessageBox::setCurrent(nullptr);
}

// The panel is owned by the patcher widget. This only reaches through to it.
KDPatcherPanel& TMainForm::Patcher() const { return patcher_->Panel(); }

// ---- building ---------------------------------------------------------------------------------

void TMainForm::BuildPanes() {
    // The panes are placed by hand, as their alignment says, so that a wide patcher pane never
    // keeps the window from shrinking: the resize rule narrows it instead.
    client_ = new QWidget(this);
    // The client is the only central widget. Its children are placed by LayoutClient, not by a
    // layout, as the comment above says.
    setCentralWidget(client_);

    // The patcher pane is a main window of its own, so that toolbars can dock at its left edge.
    patcherPane_ = new QMainWindow(client_);
    patcherPane_->setObjectName("Panel2");
    // Without this flag a parented QMainWindow would still be a top-level window; with it, it
    // embeds in client_ like any widget.
    patcherPane_->setWindowFlags(Qt::Widget);
    patcher_ = new KDQtPatcherWidget(patcherPane_);
    patcherPane_->setCentralWidget(patcher_);
    // Starting width only. ClientResized soon replaces it: autoPatcherWidth_ makes the first
    // resize give the patcher two thirds of the client.
    patcherPane_->setFixedWidth(180);

    split_ = new KDQtWinSplit(client_);
    scrollBox_ = new VTPropertiesPane(client_);
    scrollBox_->SetTile(KDQtBrickTile());
    scrollBox_->SetTileShiftPercent(50.0f);
    // The splitter drags the patcher pane's width from its right side.
    split_->SetTarget(patcherPane_, alLeft);
    split_->control().SetMinTargetSize(kPaneMargin);
    // A provisional cap. ClientResized lowers it to the client width minus kPaneMargin on every
    // resize.
    split_->control().SetMaxTargetSize(5000);
    // Client resizes reach eventFilter, which resizes the panes (ClientResized) and places them
    // (LayoutClient).
    client_->installEventFilter(this);
    // The splitter sets the pane's width; the panes beside it follow.
    patcherPane_->installEventFilter(this);

    // Contraption editors open inside the properties pane through this factory.
    editorFactory_ = std::make_unique<VTQtEditorFactory>(*scrollBox_);
    editorFactory_->install();
}

void TMainForm::BuildKeyboardPanel() {
    // The panel asks for what to play and whether audio runs through these callbacks, so it holds
    // no pointer to the window or the patcher.
    keyboard_ = new TKeyboardPanel(
        document_->Context(), [this] { return SelectedPlayable(); },
        [this] { return engine_.IsAudioRunning(); }, this);
    addDockWidget(Qt::BottomDockWidgetArea, keyboard_);
    // Hidden at start; View > Keyboard shows it through ShowKeyboardPanel.
    keyboard_->hide();
}

// Returns the first selected node, in the panel's selection order, whose contraption has at least
// one note inlet. With a mixer and a synth selected, in that order, it returns the synth; with
// neither having a note inlet, null.
VTContraption* TMainForm::SelectedPlayable() const {
    const KDPatcherPanel& panel = Patcher();
    for (int i = 0; i < panel.SelectedNodeCount(); ++i) {
        VTContraption* c = contraptionOf(panel.SelectedNode(i));
        if (c && c->noteInletCount() > 0) return c;
    }
    return nullptr;
}

// Showing it also gives the key widget the focus, so the computer keys play at once. The View tick
// follows, because this is also called from outside the menu.
void TMainForm::ShowKeyboardPanel(bool shown) {
    keyboard_->setVisible(shown);
    if (shown) keyboard_->KeyboardWidget().setFocus();
    act_->viewKeyboard->setChecked(shown);
}

void TMainForm::BuildActions() {
    act_ = std::make_unique<Actions>();
    // Each action is parented to the window. An empty key sets no shortcut, and a null function
    // connects nothing: checkable view actions connect triggered(bool) themselves below.
    auto make = [this](const char* text, QKeySequence key, std::function<void()> run) {
        auto* a = new QAction(QString::fromUtf8(text), this);
        if (!key.isEmpty()) a->setShortcut(key);
        if (run) connect(a, &QAction::triggered, this, [run] { run(); });
        return a;
    };
    // The tool tip doubles as the key ButtonAction uses to find a toolbar button.
    auto hint = [](QAction* a, const char* h) {
        a->setToolTip(h);
        return a;
    };
    auto ticked = [](QAction* a) {
        a->setCheckable(true);
        return a;
    };
    Actions& a = *act_;
    a.fileNew = hint(make("&New", QKeySequence("Ctrl+N"), [this] { FileNew(); }), "New");
    a.fileOpen = hint(make("&Open...", QKeySequence("Ctrl+O"), [this] { FileOpen(); }), "Open");
    a.fileRevert = make("Revert", {}, [this] { FileRevert(); });
    a.fileSave = hint(make("&Save", QKeySequence("Ctrl+S"), [this] { FileSave(); }), "Save");
    a.fileSaveAs = make("Save &As...", {}, [this] { FileSaveAs(); });
    // Export opens through windows_. The transport ticks are refreshed afterwards because the
    // dialog may have changed the audio state.
    a.fileExport = make("&Export as Wave File...", QKeySequence("Ctrl+E"), [this] {
        windows_->ShowExport();
        UpdateTransportControls();
    });
    a.fileExit = make("E&xit", {}, [this] { close(); });

    a.editUndo = make("&Undo", QKeySequence("Ctrl+Z"), [this] { EditUndo(); });
    a.editRedo = hint(make("&Redo", QKeySequence("Ctrl+Y"), [this] { EditRedo(); }), "Redo");
    // Replaces the single shortcut make set, so both Ctrl+Y and Ctrl+Shift+Z redo.
    a.editRedo->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
    // Disabled until UpdateUndoRedo finds something to redo.
    a.editRedo->setEnabled(false);
    a.editCut = hint(make("Cu&t", QKeySequence("Ctrl+X"), [this] { EditCut(); }), "Cut");
    a.editCopy = hint(make("&Copy", QKeySequence("Ctrl+C"), [this] { EditCopy(); }), "Copy");
    a.editPaste = hint(make("&Paste", QKeySequence("Ctrl+V"), [this] { EditPaste(); }), "Paste");
    a.editClear = make("Cle&ar", QKeySequence(Qt::Key_Delete), [this] { EditClear(); });
    a.editSelectAll = make("Select A&ll", QKeySequence("Ctrl+A"), [this] { EditSelectAll(); });
    a.editAdd =
        make("Add C&ontraption...", QKeySequence("Ctrl+T"), [this] { ShowAddContraption(); });
    a.editSettings = make("&Settings...", QKeySequence(Qt::Key_F4), [this] {
        windows_->ShowSettings();
        UpdateTransportControls();
    });

    // These actions get no run function: each connects triggered(bool) to apply the new tick
    // directly.
    a.viewStatusBar = ticked(make("&Status Bar", {}, {}));
    a.viewStatusBar->setChecked(true);
    connect(a.viewStatusBar, &QAction::triggered, this,
            [this](bool on) { statusBar()->setVisible(on); });
    a.viewPatcher = ticked(make("&Patcher Pane", {}, {}));
    a.viewPatcher->setChecked(true);
    connect(a.viewPatcher, &QAction::triggered, this, [this](bool on) { ApplyPatcherTick(on); });
    a.viewProperties = ticked(make("P&roperties Pane", {}, {}));
    a.viewProperties->setChecked(true);
    connect(a.viewProperties, &QAction::triggered, this,
            [this](bool on) { ApplyPropertiesTick(on); });
    a.viewKeyboard = ticked(make("&Keyboard", {}, {}));
    connect(a.viewKeyboard, &QAction::triggered, this, [this](bool on) { ShowKeyboardPanel(on); });
    a.viewVolume = make("&Volume Control", {}, [this] { VolumeControl(); });
    a.viewZoomIn = make("Zoom &In", QKeySequence("Ctrl++"), [this] { patcher_->ZoomIn(); });
    a.viewZoomIn->setShortcuts({QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")});
    a.viewZoomOut = make("Zoom O&ut", QKeySequence("Ctrl+-"), [this] { patcher_->ZoomOut(); });
    a.viewZoomReset =
        make("Actual Si&ze", QKeySequence("Ctrl+0"), [this] { patcher_->SetZoom(100); });

    // Checkable, but its tick is reset from the engine by UpdateTransportControls after
    // EnableAudio, so a failed start leaves it unticked.
    a.ctlAudio = hint(ticked(make("Enable &Audio", {}, [this] { EnableAudio(); })), "Enable Audio");
    a.ctlMidi = ticked(make("Enable &MIDI Controllers", {}, [this] { ToggleMidiControllers(); }));
    a.ctlModulation = make("Parameter Mo&dulation...", QKeySequence(Qt::Key_F3), [this] {
        windows_->ShowModulation();
        UpdateTransportControls();
    });
    // The menu's Play plays from the start. The Play button (btnPlay) and Space toggle play from
    // the current position instead.
    a.ctlPlay = ticked(make("&Play", {}, [this] { PlayFromStart(); }));
    a.ctlStop = hint(make("&Stop", {}, [this] { Stop(); }), "Stop");
    // Loop, Generate Sync, Record and Go to End are shown but disabled, with no handler.
    a.ctlLoop = hint(make("&Loop", {}, {}), "Loop");
    a.ctlLoop->setEnabled(false);
    a.ctlChase = ticked(make("&Chase Sync", {}, [this] { ToggleChaseSync(); }));
    a.ctlGenerate = make("&Generate Sync", {}, {});
    a.ctlGenerate->setEnabled(false);

    a.helpTopics = make("&Help Topics", {}, [] { VTHelpViewer::show(0); });
    a.helpAbout = make("&About Vantrel", {}, [this] {
        if (about_) about_();
    });
    // The help key opens the contents too, wherever the focus is.
    a.helpKey = make("Help", QKeySequence(Qt::Key_F1), [] { VTHelpViewer::show(0); });
    // Added to the window itself, so the shortcut fires though no menu or toolbar holds the
    // action.
    addAction(a.helpKey);
    // Space plays and stops from anywhere in the window; text fields and the step grids claim
    // the key for themselves first (ShortcutOverride).
    a.ctlSpace = make("Play or Stop", QKeySequence(Qt::Key_Space), [this] { Play(); });
    addAction(a.ctlSpace);

    // Toolbar buttons without a menu row of their own (or whose row differs).
    a.btnUndo = hint(make("Undo", {}, [this] { EditUndo(); }), "Undo");
    a.btnUndo->setEnabled(false);
    a.btnPlayFromStart =
        hint(make("Play From Start", {}, [this] { PlayFromStart(); }), "Play From Start");
    a.btnPlay = hint(ticked(make("Play", {}, [this] { Play(); })), "Play");
    a.btnRecord = hint(make("Record", {}, {}), "Record");
    a.btnRecord->setEnabled(false);
    a.btnGoToStart = hint(make("Go to Start", {}, [this] { GoToStart(); }), "Go to Start");
    a.btnGoToEnd = hint(make("Go to End", {}, {}), "Go to End");
    a.btnGoToEnd->setEnabled(false);

    // Standard style icons where one fits; the rest get glyphIcon pictures drawn in the palette's
    // button text colour.
    QStyle* st = style();
    a.fileNew->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    a.fileOpen->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    a.fileSave->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    a.btnPlayFromStart->setIcon(st->standardIcon(QStyle::SP_MediaSkipBackward));
    a.btnPlay->setIcon(st->standardIcon(QStyle::SP_MediaPlay));
    a.ctlStop->setIcon(st->standardIcon(QStyle::SP_MediaStop));
    a.btnGoToStart->setIcon(st->standardIcon(QStyle::SP_MediaSeekBackward));
    a.btnGoToEnd->setIcon(st->standardIcon(QStyle::SP_MediaSeekForward));
    a.ctlAudio->setIcon(st->standardIcon(QStyle::SP_MediaVolume));
    const QPalette& colours = palette();
    a.editCut->setIcon(glyphIcon(QString::fromUtf8("\u2702"), colours));
    a.editCopy->setIcon(glyphIcon(QString::fromUtf8("\u2750"), colours));
    a.editPaste->setIcon(glyphIcon(QString::fromUtf8("\u25A4"), colours));
    a.btnUndo->setIcon(glyphIcon(QString::fromUtf8("\u21B6"), colours));
    a.editRedo->setIcon(glyphIcon(QString::fromUtf8("\u21B7"), colours));
    a.btnRecord->setIcon(glyphIcon(QString::fromUtf8("\u25CF"), colours));
    a.ctlLoop->setIcon(glyphIcon(QString::fromUtf8("\u21BB"), colours));
}

// Fills the File, Edit, View, Control and Help menus. Each menu refreshes its items' state on
// aboutToShow, not on every change.
void TMainForm::BuildMenus() {
    Actions& a = *act_;
    QMenuBar* bar = menuBar();
    fileMenu_ = bar->addMenu("&File");
    fileMenu_->addAction(a.fileNew);
    fileMenu_->addAction(a.fileOpen);
    // Filled by UpdateFileMenu each time File opens.
    reopenMenu_ = fileMenu_->addMenu("&Reopen");
    fileMenu_->addAction(a.fileRevert);
    fileMenu_->addSeparator();
    fileMenu_->addAction(a.fileSave);
    fileMenu_->addAction(a.fileSaveAs);
    fileMenu_->addSeparator();
    fileMenu_->addAction(a.fileExport);
    fileMenu_->addSeparator();
    fileMenu_->addAction(a.fileExit);
    connect(fileMenu_, &QMenu::aboutToShow, this, [this] { UpdateFileMenu(); });

    editMenu_ = bar->addMenu("&Edit");
    editMenu_->addAction(a.editUndo);
    editMenu_->addAction(a.editRedo);
    editMenu_->addSeparator();
    editMenu_->addAction(a.editCut);
    editMenu_->addAction(a.editCopy);
    editMenu_->addAction(a.editPaste);
    editMenu_->addSeparator();
    editMenu_->addAction(a.editClear);
    editMenu_->addAction(a.editSelectAll);
    editMenu_->addSeparator();
    editMenu_->addAction(a.editAdd);
    editMenu_->addSeparator();
    editMenu_->addAction(a.editSettings);
    connect(editMenu_, &QMenu::aboutToShow, this, [this] { UpdateEditControls(); });

    viewMenu_ = bar->addMenu("&View");
    // Filled by BuildToolbars with each toolbar's toggle action.
    toolbarsMenu_ = viewMenu_->addMenu("&Toolbars");
    viewMenu_->addAction(a.viewStatusBar);
    viewMenu_->addSeparator();
    viewMenu_->addAction(a.viewPatcher);
    viewMenu_->addAction(a.viewProperties);
    viewMenu_->addAction(a.viewKeyboard);
    viewMenu_->addSeparator();
    viewMenu_->addAction(a.viewZoomIn);
    viewMenu_->addAction(a.viewZoomOut);
    viewMenu_->addAction(a.viewZoomReset);
    viewMenu_->addSeparator();
    viewMenu_->addAction(a.viewVolume);
    connect(viewMenu_, &QMenu::aboutToShow, this, [this] { UpdateViewMenu(); });

    controlMenu_ = bar->addMenu("&Control");
    controlMenu_->addAction(a.ctlAudio);
    controlMenu_->addAction(a.ctlMidi);
    controlMenu_->addSeparator();
    controlMenu_->addAction(a.ctlModulation);
    controlMenu_->addSeparator();
    controlMenu_->addAction(a.ctlPlay);
    controlMenu_->addAction(a.ctlStop);
    controlMenu_->addAction(a.ctlLoop);
    controlMenu_->addSeparator();
    controlMenu_->addAction(a.ctlChase);
    controlMenu_->addAction(a.ctlGenerate);
    connect(controlMenu_, &QMenu::aboutToShow, this, [this] { UpdateControlMenu(); });

    helpMenu_ = bar->addMenu("&Help");
    helpMenu_->addAction(a.helpTopics);
    helpMenu_->addSeparator();
    helpMenu_->addAction(a.helpAbout);
}

// Builds the two command toolbars and the two meter toolbars, and gives each its dock pop-up and
// its entry in the Toolbars submenu.
void TMainForm::BuildToolbars() {
    Actions& a = *act_;
    standard_ = new QToolBar("Standard", this);
    standard_->setObjectName("Standard");
    standard_->setIconSize(QSize(16, 16));
    standard_->addAction(a.fileNew);
    standard_->addAction(a.fileOpen);
    standard_->addAction(a.fileSave);
    standard_->addSeparator();
    standard_->addAction(a.editCut);
    standard_->addAction(a.editCopy);
    standard_->addAction(a.editPaste);
    standard_->addSeparator();
    standard_->addAction(a.btnUndo);
    standard_->addAction(a.editRedo);

    transport_ = new QToolBar("Transport", this);
    transport_->setObjectName("Transport");
    transport_->setIconSize(QSize(16, 16));
    transport_->addAction(a.btnPlayFromStart);
    transport_->addAction(a.btnPlay);
    transport_->addAction(a.ctlStop);
    transport_->addAction(a.btnRecord);
    transport_->addSeparator();
    transport_->addAction(a.btnGoToStart);
    transport_->addAction(a.btnGoToEnd);
    transport_->addSeparator();
    transport_->addAction(a.ctlLoop);
    transport_->addSeparator();
    // Reset by GoToStart and advanced by the meter tick only while audio runs.
    timecode_ = new QLabel(QString::fromUtf8(VTTransport::kStartTimecode), transport_);
    timecode_->setFixedSize(54, 15);
    QFont bold = timecode_->font();
    bold.setBold(true);
    bold.setPixelSize(12);
    timecode_->setFont(bold);
    timecode_->setToolTip(QString::fromUtf8("Bar Number \u00B7 Beat"));
    // transportTempoParts_ gathers the timecode, the note picture, the tempo field and their
    // separators. ToolbarDockChanged hides them when the toolbar docks at a side.
    transportTempoParts_.push_back(transport_->addWidget(timecode_));
    transportTempoParts_.push_back(transport_->addSeparator());
    auto* picture = new QLabel(transport_);
    picture->setPixmap(glyphIcon(QString::fromUtf8("\u2669"), palette()).pixmap(16, 16));
    picture->setFixedSize(16, 16);
    transportTempoParts_.push_back(transport_->addWidget(picture));
    // The tempo field records its changes as undoable edits through SetTempo. RebuildTempoField
    // puts the document's tempo back into it.
    tempo_ = new KDQtHosted<KDNumberEdit>(transport_);
    tempo_->setToolTip("Tempo");
    tempo_->setFixedSize(64, 21);
    KDNumberEdit& edit = tempo_->control();
    edit.SetMin(VTTransport::kMinFieldTempo);
    edit.SetMax(VTTransport::kMaxFieldTempo);
    edit.SetIncrement(1);
    edit.SetAutoIncrement(true);
    edit.SetValue(VTTransport::kDefaultTempo);
    edit.OnChange = [this](KDNumberEdit&, double value) { SetTempo(value); };
    transportTempoParts_.push_back(transport_->addWidget(tempo_));
    transportTempoParts_.push_back(transport_->addSeparator());
    transport_->addAction(a.ctlAudio);

    // Qt drags a toolbar only within its own main window, so the patcher pane's left edge is
    // reached through the toolbars' pop-up (and kept by the stored layout).
    for (QToolBar* tb : {standard_, transport_}) {
        // The custom menu replaces Qt's toolbar pop-up, so "Dock in Patcher Pane" can be offered.
        tb->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tb, &QWidget::customContextMenuRequested, this,
                [this, tb](const QPoint& p) { DockMenu(tb).popup(tb->mapToGlobal(p)); });
    }

    // Each meter toolbar is named for a pair of sound input or output kinds; their shown masks are
    // kept in the settings.
    inputMeters_ = new TMeterToolBar("Input Meters", "SoundIn", "AuxIn", this);
    outputMeters_ = new TMeterToolBar("Output Meters", "SoundOut", "AuxOut", this);

    for (QToolBar* tb : {standard_, transport_, static_cast<QToolBar*>(inputMeters_),
                         static_cast<QToolBar*>(outputMeters_)}) {
        // The allowed areas exclude the window's left edge; DockToolbar sets them to left only
        // while a toolbar is in the patcher pane.
        tb->setAllowedAreas(kOuterAreas);
        // The meters start on a second row, so that at the first window width nothing of the
        // transport toolbar (the tempo field last) is pushed into an overflow menu.
        if (tb == inputMeters_) addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, tb);
        // Docking changes re-orient meters and hide the transport's tempo parts
        // (ToolbarDockChanged).
        ConnectToolbar(tb);
        toolbarsMenu_->addAction(tb->toggleViewAction());
    }
}

// The load panel comes first, then a fixed 500-pixel device label that UpdateDevicePanel fills.
void TMainForm::BuildStatusBar() {
    loadPanel_ = new TStatusLoadPanel(statusBar());
    statusBar()->addWidget(loadPanel_);
    devicePanel_ = new QLabel(statusBar());
    devicePanel_->setFixedWidth(500);
    statusBar()->addWidget(devicePanel_);
}

// makerItems_ maps a maker index to its item, for PatcherPressed's enabling and MakerAction. A
// second item for the same index replaces the first in the map.
QAction* TMainForm::AddMakerItem(QMenu& menu, int makerIndex, const QString& caption) {
    QAction* item = menu.addAction(caption);
    connect(item, &QAction::triggered, this,
            [this, makerIndex] { AddContraptionFromMenu(makerIndex); });
    makerItems_[makerIndex] = item;
    return item;
}

// Walks a plug-in folder depth first: each subfolder becomes a submenu ahead of the folder's own
// plug-ins. Entries with a negative maker index get no item.
void TMainForm::AddPluginItems(QMenu& menu, const PluginFolder& folder) {
    for (const PluginFolder& sub : folder.folders)
        AddPluginItems(*menu.addMenu(QString::fromStdString(sub.name)), sub);
    for (const PluginEntry& plugin : folder.plugins)
        if (plugin.makerIndex >= 0)
            AddMakerItem(menu, plugin.makerIndex, QString::fromStdString(plugin.name));
}

// Builds the patcher's right-click menu: node commands, then the New tree of every maker by
// category, with VST and LV2 plug-ins as folder trees at the end.
void TMainForm::BuildPatcherPopup(const PluginFolder& plugins, const PluginFolder& lv2Plugins) {
    Actions& a = *act_;
    patcherPopup_ = new QMenu(this);
    // What acts on the node under the press first, then what opens it, then what adds to the
    // patch.
    a.popupDelete = patcherPopup_->addAction("Delete", this, [this] { DeleteNodeFromMenu(); });
    a.popupDuplicate =
        patcherPopup_->addAction("Duplicate", this, [this] { DuplicateNodeFromMenu(); });
    a.popupRename = patcherPopup_->addAction("Rename...", this, [this] { RenameNodeFromMenu(); });
    patcherPopup_->addSeparator();
    a.popupEdit = patcherPopup_->addAction("Open Editor", this, [this] { OpenNodeEditor(); });
    // The default action is shown emphasised and matches the double-click, which also opens the
    // editor.
    patcherPopup_->setDefaultAction(a.popupEdit);
    a.popupHelp = patcherPopup_->addAction("Help", this, [this] { ShowNodeHelp(); });
    patcherPopup_->addSeparator();
    newMenu_ = patcherPopup_->addMenu("New");

    // Pre-seeding fixes the order of these six submenus whatever order the factory lists makers
    // in. Other categories follow in the order first met, and makers with an empty category sit
    // directly in New.
    std::map<std::string, QMenu*> categories;
    for (const char* name :
         {"Input / Output", "Signal Generators", "Effects", "Filters", "Mixers", "Busses"})
        categories[name] = newMenu_->addMenu(name);
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    for (int i = 0; i < factory.makerCount(); ++i) {
        const VTContraptionMaker& maker = factory.maker(i);
        // Plug-ins are offered in their folders' tree below.
        if (maker.category() == VSTContraptionMaker::kCategory ||
            maker.category() == LV2ContraptionMaker::kCategory)
            continue;
        QMenu* target = newMenu_;
        if (!maker.category().empty()) {
            // A reference into the map, so the submenu made on the first maker of a new category
            // is stored for the next.
            QMenu*& menu = categories[maker.category()];
            if (!menu) menu = newMenu_->addMenu(QString::fromStdString(maker.category()));
            target = menu;
        }
        AddMakerItem(*target, i, QString::fromStdString(maker.name()));
    }
    if (!plugins.empty())
        AddPluginItems(*newMenu_->addMenu(VSTContraptionMaker::kCategory), plugins);
    if (!lv2Plugins.empty())
        AddPluginItems(*newMenu_->addMenu(LV2ContraptionMaker::kCategory), lv2Plugins);
}

// Polls every 100 ms until readyLV2Plugins returns a folder, then stops. An empty result adds
// nothing.
void TMainForm::AddLV2PluginsWhenScanned() {
    lv2ScanTimer_.setInterval(100);
    connect(&lv2ScanTimer_, &QTimer::timeout, this, [this] {
        const PluginFolder* lv2Plugins = readyLV2Plugins();
        if (!lv2Plugins) return;
        lv2ScanTimer_.stop();
        // The last item, as when the list was there at the start.
        if (!lv2Plugins->empty())
            AddPluginItems(*newMenu_->addMenu(LV2ContraptionMaker::kCategory), *lv2Plugins);
    });
    lv2ScanTimer_.start();
}

// Routes the patcher panel's mouse, selection, typing and file-drop callbacks to this window.
void TMainForm::ConnectPatcher() {
    KDPatcherPanel& panel = Patcher();
    // A press changes nothing by itself: what it leads to (a move, a connection) is recorded
    // as an edit, and that marks the document.
    panel.OnMouseDown = [this](KDControl&, const KDMouseEvent& e) {
        // Records where and on which node the press fell; a right press also opens the popup.
        PatcherPressed(e.x, e.y, e.button == KDMouseButton::Right);
        UpdateEditControls();
    };
    panel.OnDblClick = [this](KDControl&) { OpenNodeEditor(); };
    // The keyboard panel defers following the selection to the next event loop turn.
    panel.OnSelectionChanged = [this](KDPatcherPanel&) { keyboard_->SelectionChanged(); };
    // Typing on the patcher opens the Add Contraption dialog with the typed text as its search.
    patcher_->OnTyping = [this](const QString& text) { ShowAddContraption(text); };
    patcher_->AcceptsFiles = [](const QStringList& paths) { return IsSoundFileDrop(paths); };
    patcher_->OnFilesDropped = [this](const QStringList& paths, KDPoint at) {
        DropSoundFiles(paths, at);
    };
}

// A toolbar that floats, docks or turns is re-oriented and trimmed by ToolbarDockChanged.
void TMainForm::ConnectToolbar(QToolBar* toolbar) {
    connect(toolbar, &QToolBar::topLevelChanged, this,
            [this, toolbar] { ToolbarDockChanged(toolbar); });
    connect(toolbar, &QToolBar::orientationChanged, this,
            [this, toolbar] { ToolbarDockChanged(toolbar); });
}

// ---- file -------------------------------------------------------------------------------------

void TMainForm::AfterReplace(const std::optional<std::string>& previousPath) {
    // What the user changes next (a mapping made while a dialog creates controllers on the
    // way, for one) is compared with the patch as it was read.
    document_->Edits().TakeBaselines();
    // The new patch may use other devices, so the engine's device use is updated; a failing
    // restart is reported there.
    UpdateDeviceUse();
    // Only a document that had a path is offered again in Reopen.
    if (previousPath) reload_.Add(*previousPath);
    // Another patch is shown from its own origin, not scrolled as the last one was.
    Patcher().ResetScrollOrigin();
    // Also resets lastNode_, since node indices of the old patch mean nothing now.
    RebuildPatcher();
    ReportUnreadableSoundFiles();
}

// Consumes the device notice once. With unreadable files the first is named and the rest counted:
// three files give "a.wav (and 2 more sound files that cannot be read)", two give "(and 1 more
// sound file ...)". With none, the notice or a cleared status bar is shown.
void TMainForm::ReportUnreadableSoundFiles() {
    const std::vector<std::string> unreadable = document_->SoundFileProblems();
    const std::string notice = std::exchange(deviceNotice_, std::string());
    if (unreadable.empty()) {
        if (notice.empty()) {
            statusBar()->clearMessage();
        } else {
            statusBar()->showMessage(QString::fromStdString(notice));
        }
        return;
    }
    std::string text = unreadable.front();
    if (unreadable.size() > 1)
        text += " (and " + std::to_string(unreadable.size() - 1) + " more sound file" +
                (unreadable.size() > 2 ? "s" : "") + " that cannot be read)";
    statusBar()->showMessage(QString::fromStdString(text));
}

// The view and reopen list change only when New reports the document replaced; the title and
// transport are refreshed either way.
void TMainForm::FileNew() {
    const auto previous = document_->GetPath();
    if (document_->New()) AfterReplace(previous);
    UpdateCaption();
    UpdateTransportControls();
}

// Called from the read progress at the read's first step. The timers' running state is kept so
// FinishRead restarts only those that ran, and the view drops its nodes before the contraptions
// they show are replaced.
void TMainForm::LetGoBeforeRead() {
    meterTickBeforeRead_ = meterTimer_.isActive();
    fileTickBeforeRead_ = fileStateTimer_.isActive();
    meterTimer_.stop();
    fileStateTimer_.stop();
    view_->Clear();
}

// Finish returns false when the read never reached its first step; LetGoBeforeRead then never ran,
// so there are no timers to restart and no view to refill.
void TMainForm::FinishRead() {
    if (!readProgress_->Finish()) return;
    if (meterTickBeforeRead_) meterTimer_.start();
    if (fileTickBeforeRead_) fileStateTimer_.start();
    // A finished read goes on to AfterReplace in the caller. Only a cancelled read rebuilds here,
    // from the patch put back.
    if (!document_->ReadCancelled()) return;
    // The patch put back is made of new contraptions.
    document_->Edits().TakeBaselines();
    RebuildPatcher();
    UpdateEditControls();
}

// FinishRead comes before AfterReplace, so the timers run again and a cancelled read's patch is
// rebuilt before the new patch's own steps.
void TMainForm::FileOpen() {
    const auto previous = document_->GetPath();
    const bool changed = document_->Open();
    FinishRead();
    if (changed) {
        AfterReplace(previous);
        UpdateCaption();
    }
    UpdateTransportControls();
}

// Shared by the Reopen items and dropped documents. Returns whether the document was replaced.
bool TMainForm::OpenPath(const std::string& path) {
    const auto previous = document_->GetPath();
    const bool changed = document_->OpenPath(path);
    FinishRead();
    if (changed) AfterReplace(previous);
    UpdateCaption();
    UpdateTransportControls();
    return changed;
}

// The same steps as AfterReplace except that nothing is added to Reopen: the path stays the same.
void TMainForm::FileRevert() {
    const bool changed = document_->Revert();
    FinishRead();
    if (changed) {
        document_->Edits().TakeBaselines();
        UpdateDeviceUse();
        Patcher().ResetScrollOrigin();
        RebuildPatcher();
        ReportUnreadableSoundFiles();
    }
    // A revert that failed half-way leaves an untitled document; the caption says so.
    UpdateCaption();
    UpdateTransportControls();
}

// Save and Save As only change the title: the path and the modified marker.
void TMainForm::FileSave() {
    document_->Save();
    UpdateCaption();
}

void TMainForm::FileSaveAs() {
    document_->SaveAs();
    UpdateCaption();
}

void TMainForm::DropDocument(const std::string& path) {
    // As Open does: a changed document is offered for saving first.
    OpenPath(path);
}

// A modified document titled "Song" reads "*Song - Vantrel"; an empty title reads "Untitled".
void TMainForm::UpdateCaption() {
    const std::string title = document_ ? document_->GetTitle() : std::string();
    const std::string marker = document_ && document_->IsModified() ? "*" : "";
    const QString caption = QString::fromStdString(
        marker + (title.empty() ? "Untitled" : title) + " - Vantrel");
    if (windowTitle() != caption) setWindowTitle(caption);
}

void TMainForm::RebuildTempoField() {
    // The clock keeps the tempo as samples per tick; shown as the document writes it, a
    // tempo of 133.5 reads 133.5 rather than the last bits of that conversion.
    char shown[32];
    // %.6g keeps six significant digits, so a tempo of 133.49999999 becomes the text "133.5";
    // strtod then gives the field 133.5.
    std::snprintf(shown, sizeof shown, "%.6g", document_->Tempo());
    tempo_->control().SetValue(std::strtod(shown, nullptr));
}

// Updates are off while the tempo field and every node are rebuilt, so the window repaints once.
void TMainForm::RebuildPatcher() {
    setUpdatesEnabled(false);
    RebuildTempoField();
    view_->Rebuild();
    setUpdatesEnabled(true);
    // Indices refer to nodes of the old build, so no press is remembered.
    lastNode_ = -1;
}

// Also runs from the 250 ms timer, which can tick after the document is gone; hence the null test.
void TMainForm::UpdateFileCommandState() {
    if (!document_) return;
    const KDDocument::FileCommandState state = document_->GetFileCommandState();
    act_->fileSave->setEnabled(state.saveEnabled);
    act_->fileRevert->setEnabled(state.revertEnabled);
}

void TMainForm::UpdateFileMenu() {
    UpdateFileCommandState();
    // Rebuilt on each opening from the reload manager's list. Each item keeps a copy of its path.
    reopenMenu_->clear();
    for (const KDReloadManager::MenuItem& item : reload_.BuildMenuItems()) {
        const std::string path = item.path;
        reopenMenu_->addAction(QString::fromStdString(item.caption), this,
                               [this, path] { OpenPath(path); });
    }
    reopenMenu_->menuAction()->setEnabled(!reopenMenu_->isEmpty());
    // Export needs a sound output contraption in the patch.
    act_->fileExport->setEnabled(VTIOContraptionPool::instance().soundOut() != nullptr);
}

// A refused CanClose keeps the window open. Otherwise the path joins Reopen, audio stops, the
// search paths are saved and the document is destroyed before the window accepts closing.
void TMainForm::closeEvent(QCloseEvent* e) {
    if (document_) {
        if (!document_->CanClose()) {
            e->ignore();
            return;
        }
        if (document_->GetPath()) reload_.Add(*document_->GetPath());
        engine_.StopAudio();
        sharedSoundFilePaths().saveSearchPaths(settings_);
        DestroyDocument();
        UpdateTransportControls();
    }
    e->accept();
}

// The order keeps every pointer valid. The selection callback goes first so clearing the panel
// does not reach the keyboard, and the keyboard's notes end while the context still exists. The
// context leaves the engine before the document that owns it is reset.
void TMainForm::DestroyDocument() {
    // The keyboard's notes leave the signal context before it goes.
    Patcher().OnSelectionChanged = nullptr;
    keyboard_->LetGo();
    document_->Edits().SetObserver(nullptr);
    view_->SetDocument(nullptr);
    Patcher().Clear();
    engine_.SetSignalContext(nullptr);
    document_.reset();
}

// ---- edit -------------------------------------------------------------------------------------

namespace {

// The number field (of the toolbar or an editor) that has the focus, if one has.
KDNumberEdit* focusedNumberEdit(QWidget* focus) {
    // Null unless the focus is a hosted control whose control is a number field.
    auto* host = dynamic_cast<KDQtControlWidget*>(focus);
    return host ? dynamic_cast<KDNumberEdit*>(&host->Control()) : nullptr;
}

std::string selectedText(const KDNumberEdit& edit) {
    // The anchor may lie after the caret, so the ends are ordered: SelStart 5 and SelEnd 2 take 3
    // characters from position 2.
    const int from = std::min(edit.SelStart(), edit.SelEnd());
    const int to = std::max(edit.SelStart(), edit.SelEnd());
    return edit.Text().substr(std::size_t(from), std::size_t(to - from));
}

}  // namespace

// A focused text field with its own step to undo takes Undo before the document history; so does a
// number field. Only otherwise does the document step back.
void TMainForm::EditUndo() {
    auto* line = qobject_cast<QLineEdit*>(focusWidget());
    KDNumberEdit* edit = focusedNumberEdit(focusWidget());
    if ((line && line->isUndoAvailable()) || (edit && edit->CanUndo())) {
        if (line)
            line->undo();
        else
            edit->Undo();
        UpdateEditControls();
        return;
    }
    if (!document_) return;
    // The history's steps were recorded with the places the nodes had on screen.
    view_->StoreNodePositions();
    // AfterHistoryStep refreshes the view by how much the step changed.
    AfterHistoryStep(document_->Edits().Undo());
}

// Same precedence as EditUndo, but only line edits are asked for a redo of their own.
void TMainForm::EditRedo() {
    auto* line = qobject_cast<QLineEdit*>(focusWidget());
    if (line && line->isRedoAvailable()) {
        line->redo();
        UpdateEditControls();
        return;
    }
    if (!document_) return;
    view_->StoreNodePositions();
    AfterHistoryStep(document_->Edits().Redo());
}

// A null command (nothing to undo or redo) changes nothing. A graph change rebuilds the patcher; a
// value change only refreshes the tempo field and the open editors.
void TMainForm::AfterHistoryStep(const VTUndoCommand* command) {
    if (!command) return;
    if (command->changesGraph()) {
        RebuildPatcher();
        UpdateDeviceUse();
    } else {
        // Only values changed: the tempo field and the open editors show them again.
        RebuildTempoField();
        for (TContraptionForm* form : TContraptionForm::openForms()) form->refreshFromContraption();
    }
    UpdateTransportControls();
    UpdateEditControls();
}


// Acts on whatever has the focus: the patcher's selection goes to the patch clipboard, and a
// number field copies its selected text and then deletes it as the Delete key does.
void TMainForm::EditCut() {
    QWidget* focus = focusWidget();
    if (focus == patcher_->Viewport()) {
        clipboard_->Cut(KDTextClipboard::current());
        // Cut contraptions may have held devices, so the device use is updated.
        UpdateDeviceUse();
    } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->cut();
    } else if (KDNumberEdit* edit = focusedNumberEdit(focus)) {
        if (edit->SelStart() != edit->SelEnd()) {
            KDTextClipboard::current().setText(selectedText(*edit));
            edit->KeyDown({KDKey::Delete, 0, ssNone});
        }
    }
    UpdateEditControls();
}

// Same routing as EditCut, without deleting anything.
void TMainForm::EditCopy() {
    QWidget* focus = focusWidget();
    if (focus == patcher_->Viewport()) {
        clipboard_->Copy(KDTextClipboard::current());
    } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->copy();
    } else if (KDNumberEdit* edit = focusedNumberEdit(focus)) {
        if (edit->SelStart() != edit->SelEnd())
            KDTextClipboard::current().setText(selectedText(*edit));
    }
    UpdateEditControls();
}

// In the patcher only a clipboard that holds a patch is pasted; the pasted nodes are shown with
// window updates off. Other focus targets paste text.
void TMainForm::EditPaste() {
    QWidget* focus = focusWidget();
    if (focus == patcher_->Viewport()) {
        if (!VTPatchClipboard::ClipboardHasPatch(KDTextClipboard::current())) return;
        setUpdatesEnabled(false);
        view_->ShowNodes(clipboard_->Paste(*document_, KDTextClipboard::current()));
        setUpdatesEnabled(true);
        UpdateDeviceUse();
        UpdateTransportControls();
    } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->paste();
    } else if (KDNumberEdit* edit = focusedNumberEdit(focus)) {
        // As if typed: what a number field does not take is left out.
        if (KDTextClipboard::current().hasText())
            edit->TypeText(KDTextClipboard::current().text(64));
    }
    UpdateEditControls();
}

// In the patcher this deletes the selected nodes and connections; a line edit deletes only a
// selection.
void TMainForm::EditClear() {
    QWidget* focus = focusWidget();
    if (focus == patcher_->Viewport()) {
        Patcher().DeleteSelection();
        UpdateDeviceUse();
    } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (line->hasSelectedText()) line->del();
    } else if (auto* host = dynamic_cast<KDQtControlWidget*>(focus)) {
        // The number fields of the toolbar and the editors delete their selection themselves.
        host->Control().KeyDown({KDKey::Delete, 0, ssNone});
    }
    UpdateEditControls();
}

// Number fields get a Ctrl+A keystroke, their own select-all.
void TMainForm::EditSelectAll() {
    QWidget* focus = focusWidget();
    if (focus == patcher_->Viewport())
        Patcher().SelectAll();
    else if (auto* line = qobject_cast<QLineEdit*>(focus))
        line->selectAll();
    else if (auto* host = dynamic_cast<KDQtControlWidget*>(focus))
        host->Control().KeyDown({KDKey::Character, U'a', ssCtrl});
    UpdateEditControls();
}

// Enables Cut, Copy, Paste and Clear by what the focus holds. With only connections selected in
// the patcher, Clear is enabled and Cut and Copy are not, since connections are not copied.
void TMainForm::UpdateEditControls() {
    if (!act_) return;
    Actions& a = *act_;
    QWidget* focus = focusWidget();
    auto* line = qobject_cast<QLineEdit*>(focus);
    UpdateUndoRedo(line);
    bool cut = false, copy = false, paste = false, clear = false;
    if (patcher_ && focus == patcher_->Viewport()) {
        const KDPatcherPanel& panel = Patcher();
        copy = panel.SelectedNodeCount() > 0;
        cut = copy;
        clear = copy || panel.SelectedConnectionCount() > 0;
        paste = VTPatchClipboard::ClipboardHasPatch(KDTextClipboard::current());
    } else if (line) {
        copy = line->hasSelectedText();
        // A read-only line edit can copy but not cut, clear or paste.
        cut = copy && !line->isReadOnly();
        clear = cut;
        paste = !line->isReadOnly() && KDTextClipboard::current().hasText();
    } else if (const KDNumberEdit* edit = focusedNumberEdit(focus)) {
        copy = cut = clear = edit->SelStart() != edit->SelEnd();
        paste = KDTextClipboard::current().hasText();
    }
    a.editCut->setEnabled(cut);
    a.editCopy->setEnabled(copy);
    a.editPaste->setEnabled(paste);
    a.editClear->setEnabled(clear);
    // Select All is enabled for any focus.
    a.editSelectAll->setEnabled(true);
}

// ---- control ----------------------------------------------------------------------------------

void TMainForm::UpdateDeviceUse() {
    // A restart for a changed set of devices can fail like any start; say so, audio stays off.
    try {
        // A failed device restart is shown and the window carries on; audio stays off.
        engine_.UpdateDeviceUse();
    } catch (const std::exception& e) {
        VTMessageBox::show(e.what(), kCaption, VTMessageButtons::Ok, VTMessageIcon::Stop);
    }
}

// Toggles audio. Any failure to start shows the fixed message, and the Audio tick follows the
// engine afterwards.
void TMainForm::EnableAudio() {
    if (engine_.IsAudioRunning()) {
        engine_.StopAudio();
    } else {
        try {
            engine_.StartAudio();
        } catch (...) {
            VTMessageBox::show(kAudioStartError, kCaption, VTMessageButtons::Ok,
                               VTMessageIcon::Stop);
        }
    }
    UpdateTransportControls();
}

// Only starts audio, and only when it is not already running. The transport has already been
// toggled, whatever happens here.
void TMainForm::StartAudioForPlay() {
    if (engine_.IsAudioRunning()) return;
    // The transport already plays; the device's own message tells what went wrong.
    try {
        engine_.StartAudio();
    } catch (const std::exception& e) {
        VTMessageBox::show(e.what(), kCaption, VTMessageButtons::Ok, VTMessageIcon::Stop);
    }
}

// A true result means the transport now plays, so audio is started to make it heard.
void TMainForm::PlayFromStart() {
    if (document_->Transport().togglePlayFromStart()) StartAudioForPlay();
    UpdateTransportControls();
}

void TMainForm::Play() {
    if (document_->Transport().togglePlay()) StartAudioForPlay();
    UpdateTransportControls();
}

void TMainForm::Stop() {
    document_->Transport().stop();
    UpdateTransportControls();
}

void TMainForm::GoToStart() {
    document_->Transport().goToStart();
    // Set at once, because the meter tick advances the timecode only while audio runs.
    timecode_->setText(QString::fromUtf8(VTTransport::kStartTimecode));
    UpdateTransportControls();
}

void TMainForm::SetTempo(double bpm) {
    // Recorded as an edit, so tempo changes can be undone.
    if (document_) document_->Edits().SetTempo(bpm);
}

void TMainForm::ToggleMidiControllers() {
    if (engine_.MidiControllersEnabled())
        engine_.DisableMidiControllers();
    else
        engine_.EnableMidiControllers();
    UpdateTransportControls();
}

void TMainForm::ToggleChaseSync() {
    if (engine_.ChaseSyncEnabled())
        engine_.DisableChaseSync();
    else
        engine_.EnableChaseSync();
    UpdateTransportControls();
}

// Queued, so the update runs later on the window's event loop, not inside the caller.
void TMainForm::PostSyncPlaybackChanged() {
    QMetaObject::invokeMethod(
        this, [this] { UpdateTransportControls(); }, Qt::QueuedConnection);
}

// Also decides which timers run. With audio running, both the CPU and meter timers run. Without
// audio the meter timer runs only while MIDI controllers are enabled (for the editors' refresh in
// MeterAndClockTick), and the meters, load and device panels are emptied.
void TMainForm::UpdateTransportControls() {
    Actions& a = *act_;
    // Whether the keyboard's notes are heard follows the audio.
    keyboard_->UpdateCaption();
    const bool playing = document_ && document_->IsPlaying();
    a.btnPlay->setChecked(playing);
    a.ctlPlay->setChecked(playing);
    if (engine_.IsAudioRunning()) {
        a.ctlAudio->setChecked(true);
        if (!cpuTimer_.isActive()) {
            // Where the sound goes is shown at once, not a second later with the load.
            UpdateDevicePanel();
            cpuTimer_.start();
        }
        if (!meterTimer_.isActive()) meterTimer_.start();
    } else {
        if (engine_.MidiControllersEnabled()) {
            if (!meterTimer_.isActive()) meterTimer_.start();
        } else {
            meterTimer_.stop();
        }
        a.ctlAudio->setChecked(false);
        cpuTimer_.stop();
        inputMeters_->ClearLevels();
        outputMeters_->ClearLevels();
        loadPanel_->Clear();
        devicePanel_->clear();
        devicePanel_->setStyleSheet(QString());
    }
    a.ctlMidi->setChecked(engine_.MidiControllersEnabled());
    a.ctlChase->setChecked(engine_.ChaseSyncEnabled());
}

// Enabling MIDI and Chase Sync is asked of the engine each time the menu opens.
void TMainForm::UpdateControlMenu() {
    act_->ctlAudio->setEnabled(true);
    act_->ctlMidi->setEnabled(engine_.CanEnableMidiControllers());
    act_->ctlChase->setEnabled(engine_.CanEnableChaseSync());
    UpdateTransportControls();
}

// Every 50 ms: recalls pending presets and, while audio runs, meters and timecode; editors are
// refreshed while MIDI controllers are on.
void TMainForm::MeterAndClockTick() {
    // Program changes received since the last tick are recalled here, on the window's thread.
    VTContraptionFactory::instance().recallRequestedPresets();
    if (engine_.IsAudioRunning()) {
        const VTMainEngine::MeterSnapshot snapshot = engine_.CurrentMeterSnapshot();
        inputMeters_->SetLevels(snapshot.inputMeters.data());
        outputMeters_->SetLevels(snapshot.outputMeters.data());
        timecode_->setText(QString::fromStdString(VTTransport::timecodeText(snapshot.clockTicks)));
    }
    if (engine_.MidiControllersEnabled()) TContraptionForm::refreshTickAll();
}

// Once a second: the load text, the overload flag (taken, so it is shown once) and the device
// status.
void TMainForm::CpuLoadTick() {
    loadPanel_->Show(engine_.CpuLoadText(), engine_.TakeOverloadIndicator());
    UpdateDevicePanel();
}

void TMainForm::UpdateDevicePanel() {
    const std::string status = engine_.DeviceStatusText();
    // The stand-in output keeps the patch running but nothing is heard: that must not pass
    // for a working device.
    const bool silent = status.rfind(kNullOutput, 0) == 0;
    const QString text = silent ? QString::fromUtf8(kNullOutputStatus)
                                : QString::fromStdString(status);
    const QString style = silent ? QString::fromUtf8(kWarningStyle) : QString();
    // Text and style are set only when they differ, avoiding a relayout every second.
    if (devicePanel_->text() != text) devicePanel_->setText(text);
    if (devicePanel_->styleSheet() != style) devicePanel_->setStyleSheet(style);
}

// ---- view -------------------------------------------------------------------------------------

std::vector<std::string> TMainForm::VolumeCommand() const {
    // An injected command wins over the platform's; either may be empty.
    return volumeCommand_ ? *volumeCommand_ : VTVolumeControl::command();
}

// The first element is the program and the rest its arguments. Started detached, so it runs on its
// own apart from the window; an empty command does nothing.
void TMainForm::VolumeControl() {
    const std::vector<std::string> command = VolumeCommand();
    if (command.empty()) return;
    QStringList arguments;
    for (std::size_t i = 1; i < command.size(); ++i)
        arguments << QString::fromStdString(command[i]);
    QProcess::startDetached(QString::fromStdString(command.front()), arguments);
}

// Ticks are read back from the widgets, which may have been hidden or shown without the menu.
void TMainForm::UpdateViewMenu() {
    act_->viewStatusBar->setChecked(!statusBar()->isHidden());
    act_->viewPatcher->setChecked(PatcherPaneShown());
    act_->viewProperties->setChecked(PropertiesPaneShown());
    act_->viewKeyboard->setChecked(!keyboard_->isHidden());
    act_->viewVolume->setEnabled(!VolumeCommand().empty());
}

int TMainForm::ClientWidth() const { return client_->width(); }

int TMainForm::MaxPatcherWidth() const { return split_->control().MaxTargetSize(); }

bool TMainForm::PatcherPaneShown() const { return !patcherPane_->isHidden(); }

bool TMainForm::PropertiesPaneShown() const { return !scrollBox_->isHidden(); }

int TMainForm::PatcherWidth() const {
    // The width is kept as the pane's fixed width. setFixedWidth sets the minimum first, and a
    // pane that grows is resized (and laid out) before its maximum follows.
    return patcherFills_ ? ClientWidth() : patcherPane_->minimumWidth();
}

// A width set here counts as chosen: autoPatcherWidth_ -1 stops ClientResized's two-thirds rule.
// The width is clamped to 0..max, so 900 with a maximum of 770 becomes 770.
void TMainForm::SetPatcherWidth(int width) {
    autoPatcherWidth_ = -1;
    width = std::max(0, std::min(width, MaxPatcherWidth()));
    // A pane that fills the window keeps filling it.
    if (!patcherFills_) patcherPane_->setFixedWidth(width);
    LayoutClient();
}

// Leaves fill mode and keeps room for the properties pane. With a client of 800, a width of 790 is
// at least 770, so the pane is given 400.
void TMainForm::AlignPatcherLeft() {
    int width = PatcherWidth();
    patcherFills_ = false;
    const int client = ClientWidth();
    if (width >= client - kPaneMargin) width = client / 2;
    patcherPane_->setFixedWidth(std::max(0, width));
}

// Lifts the fixed width; LayoutClient then gives the pane the whole client width.
void TMainForm::FillWithPatcher() {
    patcherFills_ = true;
    patcherPane_->setMinimumWidth(0);
    patcherPane_->setMaximumWidth(QWIDGETSIZE_MAX);
}

void TMainForm::ApplyPatcherTick(bool tick) {
    ApplyPatcherTickOnly(tick);
    LayoutClient();
}

void TMainForm::ApplyPropertiesTick(bool tick) {
    ApplyPropertiesTickOnly(tick);
    LayoutClient();
}

// Hiding takes the splitter along. Showing beside the properties pane fixes a width and shows the
// splitter; showing alone fills the client.
void TMainForm::ApplyPatcherTickOnly(bool tick) {
    act_->viewPatcher->setChecked(tick);
    if (!tick) {
        split_->hide();
        patcherPane_->hide();
    } else if (PropertiesPaneShown()) {
        AlignPatcherLeft();
        patcherPane_->show();
        split_->show();
    } else {
        FillWithPatcher();
        patcherPane_->show();
    }
}

// Hiding is done only when the pane is shown, and then the patcher fills the freed space.
void TMainForm::ApplyPropertiesTickOnly(bool tick) {
    act_->viewProperties->setChecked(tick);
    if (tick) {
        if (PatcherPaneShown()) {
            AlignPatcherLeft();
            split_->show();
        }
        scrollBox_->show();
    } else if (PropertiesPaneShown()) {
        scrollBox_->hide();
        split_->hide();
        FillWithPatcher();
    }
}

// Toggles from the current tick.
void TMainForm::PatcherPaneCommand() { ApplyPatcherTick(!act_->viewPatcher->isChecked()); }

void TMainForm::PropertiesPaneCommand() { ApplyPropertiesTick(!act_->viewProperties->isChecked()); }

// The tick is set opposite to the wish so that the toggle leaves the pane as asked: shown true
// ticks false, then the toggle shows it.
void TMainForm::ShowPatcherPane(bool shown) {
    act_->viewPatcher->setChecked(!shown);
    PatcherPaneCommand();
}

void TMainForm::ShowPropertiesPane(bool shown) {
    act_->viewProperties->setChecked(!shown);
    PropertiesPaneCommand();
}

void TMainForm::StoreNodePositions() const { view_->StoreNodePositions(); }

// Places the panes left to right by hand. Setting the patcher pane's geometry sends it a resize,
// which eventFilter turns back into LayoutClient; layingOut_ stops that nested call. With width
// 900 and a patcher of 600, the splitter starts at 600 and the properties pane takes the rest.
void TMainForm::LayoutClient() {
    if (layingOut_) return;
    layingOut_ = true;
    const int w = client_->width();
    const int h = client_->height();
    int x = 0;
    if (PatcherPaneShown()) {
        const int width = patcherFills_ ? w : PatcherWidth();
        patcherPane_->setGeometry(0, 0, width, h);
        x = width;
        if (!split_->isHidden()) {
            split_->setGeometry(x, 0, kSplitWidth, h);
            x += kSplitWidth;
        }
    }
    if (PropertiesPaneShown()) scrollBox_->setGeometry(x, 0, std::max(0, w - x), h);
    layingOut_ = false;
}

// Only applies with both panes shown and the patcher not filling. An unchosen width follows two
// thirds of the client (900 to 1200 makes 600 into 800). A chosen width shrinks in proportion: old
// 900, patcher 400, new 600 gives 600*400/900 = 266. Growing keeps the chosen width.
void TMainForm::ClientResized(int oldWidth, int newWidth) {
    const bool bothPanes = PatcherPaneShown() && PropertiesPaneShown() && !patcherFills_;
    if (bothPanes && autoPatcherWidth_ >= 0 && PatcherWidth() == autoPatcherWidth_) {
        // Nobody chose a width yet (a drag or a document would have changed it): the patcher
        // keeps most of the window as it grows and shrinks.
        autoPatcherWidth_ = std::max(kPaneMargin, newWidth * kAutoPatcherThirds / 3);
        patcherPane_->setFixedWidth(autoPatcherWidth_);
    } else if (bothPanes && oldWidth > 0) {
        // Both panes shrink in proportion; the properties pane takes the rest.
        const int patcher = PatcherWidth();
        // Never below the panes' own total, so the ratio stays at or below one.
        const int sum = std::max(oldWidth, patcher + kSplitWidth + 1);
        if (newWidth < sum) {
            // Done in long long so the product of two widths cannot overflow int.
            int width = static_cast<int>(static_cast<long long>(newWidth) * patcher / sum);
            width = std::min(width, newWidth - kPaneMargin);
            patcherPane_->setFixedWidth(std::max(0, width));
        }
    }
    // The splitter can never squeeze the properties pane below kPaneMargin.
    split_->control().SetMaxTargetSize(newWidth - kPaneMargin);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == client_ && e->type() == QEvent::Resize) {
        auto* resize = static_cast<QResizeEvent*>(e);
        ClientResized(resize->oldSize().width(), resize->size().width());
        LayoutClient();
    } else if (watched == patcherPane_ && e->type() == QEvent::Resize && !patcherFills_) {
        LayoutClient();
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---- toolbars ---------------------------------------------------------------------------------

TMainForm::ToolDock TMainForm::DockOf(QToolBar* toolbar) const {
    // Floating is checked first; a toolbar whose parent is the patcher pane docks left. Otherwise
    // the window's area counts, with Top as the fallback.
    if (toolbar->isFloating()) return ToolDock::Floating;
    if (toolbar->parentWidget() == patcherPane_) return ToolDock::Left;
    switch (toolBarArea(toolbar)) {
        case Qt::BottomToolBarArea:
            return ToolDock::Bottom;
        case Qt::RightToolBarArea:
            return ToolDock::Right;
        case Qt::LeftToolBarArea:
            return ToolDock::Left;
        default:
            return ToolDock::Top;
    }
}

// removeToolBar hides a toolbar, so its visibility is kept and put back. Docking left moves it
// into the patcher pane with left as its only area; other docks move it back to the window's outer
// areas. Floating moves nothing.
void TMainForm::DockToolbar(QToolBar* toolbar, ToolDock dock) {
    const bool shown = !toolbar->isHidden();
    if (dock == ToolDock::Left) {
        if (toolbar->parentWidget() != patcherPane_) removeToolBar(toolbar);
        toolbar->setAllowedAreas(Qt::LeftToolBarArea);
        patcherPane_->addToolBar(Qt::LeftToolBarArea, toolbar);
    } else if (dock != ToolDock::Floating) {
        if (toolbar->parentWidget() == patcherPane_)
            patcherPane_->removeToolBar(toolbar);
        else
            removeToolBar(toolbar);
        toolbar->setAllowedAreas(kOuterAreas);
        const Qt::ToolBarArea area = dock == ToolDock::Bottom  ? Qt::BottomToolBarArea
                                     : dock == ToolDock::Right ? Qt::RightToolBarArea
                                                               : Qt::TopToolBarArea;
        addToolBar(area, toolbar);
    }
    toolbar->setVisible(shown);
    ToolbarDockChanged(toolbar);
}

// One menu per toolbar, made on first use and owned by the toolbar. Its ticks are set from DockOf
// each time it opens, in the same order as the four items.
QMenu& TMainForm::DockMenu(QToolBar* toolbar) {
    QMenu*& menu = dockMenus_[toolbar];
    if (!menu) {
        menu = new QMenu(toolbar);
        struct Choice {
            const char* caption;
            ToolDock dock;
        };
        for (const Choice c :
             {Choice{"Dock at Top", ToolDock::Top}, Choice{"Dock at Bottom", ToolDock::Bottom},
              Choice{"Dock at Right", ToolDock::Right},
              Choice{"Dock in Patcher Pane", ToolDock::Left}}) {
            QAction* item = menu->addAction(c.caption);
            item->setCheckable(true);
            const ToolDock dock = c.dock;
            connect(item, &QAction::triggered, this,
                    [this, toolbar, dock] { DockToolbar(toolbar, dock); });
        }
        connect(menu, &QMenu::aboutToShow, this, [this, toolbar, menu] {
            const ToolDock order[] = {ToolDock::Top, ToolDock::Bottom, ToolDock::Right,
                                      ToolDock::Left};
            for (int i = 0; i < 4; ++i) menu->actions()[i]->setChecked(DockOf(toolbar) == order[i]);
        });
    }
    return *menu;
}

// Meter toolbars turn vertical at the sides or floating. The transport hides its timecode and
// tempo parts when docked at a side, so it stays narrow.
void TMainForm::ToolbarDockChanged(QToolBar* toolbar) {
    const ToolDock dock = DockOf(toolbar);
    const bool lying = dock == ToolDock::Top || dock == ToolDock::Bottom;
    if (toolbar == inputMeters_ || toolbar == outputMeters_) {
        static_cast<TMeterToolBar*>(toolbar)->SetVertical(!lying);
    } else if (toolbar == transport_) {
        const bool side = dock == ToolDock::Left || dock == ToolDock::Right;
        for (QAction* part : transportTempoParts_) part->setVisible(!side);
    }
}

// Restores meter masks, then the window's toolbar state, then moves the toolbars named in LeftDock
// into the patcher pane before that pane's own state is restored, since that state can only place
// toolbars it holds. Orientation comes last.
void TMainForm::RestoreLayout() {
    namespace keys = VTSettingsKeys;
    if (settings_.keyExists(keys::Meters)) {
        if (auto mask = settings_.readInteger(keys::Meters, kInputMetersValue))
            inputMeters_->SetShownMask(*mask);
        if (auto mask = settings_.readInteger(keys::Meters, kOutputMetersValue))
            outputMeters_->SetShownMask(*mask);
    }
    QToolBar* all[] = {standard_, transport_, inputMeters_, outputMeters_};
    if (auto state = settings_.readBinary(keys::Toolbars, kStateValue))
        restoreState(toBytes(*state));
    if (auto left = settings_.readString(keys::Toolbars, kLeftDockValue)) {
        const QStringList names = QString::fromStdString(*left).split(',', Qt::SkipEmptyParts);
        for (QToolBar* tb : all)
            if (names.contains(tb->objectName())) DockToolbar(tb, ToolDock::Left);
    }
    if (auto state = settings_.readBinary(keys::Toolbars, kLeftStateValue))
        patcherPane_->restoreState(toBytes(*state));
    for (QToolBar* tb : all) ToolbarDockChanged(tb);
}

// Writes what RestoreLayout reads: masks, both main windows' states and the comma-joined names of
// the toolbars in the patcher pane. Once written, the destructor skips it.
void TMainForm::StoreLayout() {
    namespace keys = VTSettingsKeys;
    settings_.writeInteger(keys::Meters, kInputMetersValue, inputMeters_->ShownMask());
    settings_.writeInteger(keys::Meters, kOutputMetersValue, outputMeters_->ShownMask());
    settings_.writeBinary(keys::Toolbars, kStateValue, fromBytes(saveState()));
    settings_.writeBinary(keys::Toolbars, kLeftStateValue, fromBytes(patcherPane_->saveState()));
    QStringList left;
    for (QToolBar* tb : {standard_, transport_, static_cast<QToolBar*>(inputMeters_),
                         static_cast<QToolBar*>(outputMeters_)})
        if (tb->parentWidget() == patcherPane_) left << tb->objectName();
    settings_.writeString(keys::Toolbars, kLeftDockValue, left.join(',').toStdString());
    layoutStored_ = true;
}

// ---- patcher pop-up ---------------------------------------------------------------------------

KDPatcherNode* TMainForm::NodeUnderLastPress() const {
    // The index is checked against the current node count because the patch may have changed since
    // the press.
    if (lastNode_ < 0 || lastNode_ >= Patcher().NodeCount()) return nullptr;
    return Patcher().Nodes(lastNode_);
}

// Remembers the press for the popup's commands and for placing new contraptions. Only a right
// press goes on to enable items and open the menu.
void TMainForm::PatcherPressed(int x, int y, bool rightButton) {
    lastPress_ = {x, y};
    lastNode_ = Patcher().NodeIndexAt(x, y);
    if (!rightButton) return;
    // Each New item is enabled by whether the document can create that maker now.
    for (const auto& [index, item] : makerItems_) item->setEnabled(document_->CanCreate(index));
    KDPatcherNode* node = NodeUnderLastPress();
    VTContraption* c = contraptionOf(node);
    act_->popupEdit->setEnabled(c && c->hasEditor());
    act_->popupHelp->setEnabled(node != nullptr);
    act_->popupDelete->setEnabled(node != nullptr);
    act_->popupDuplicate->setEnabled(node != nullptr);
    // The device inputs and outputs are named after their device slot, which stays.
    act_->popupRename->setEnabled(c && !c->maker().unnumbered());
    // Panel coordinates are turned into viewport ones and then into screen coordinates for the
    // popup.
    patcherPopup_->popup(patcher_->Viewport()->mapToGlobal(patcher_->ToViewport({x, y})));
}

void TMainForm::OpenNodeEditor() {
    if (VTContraption* c = contraptionOf(NodeUnderLastPress())) {
        if (c->hasEditor()) c->showEditor();
    }
}

void TMainForm::ShowNodeHelp() {
    if (VTContraption* c = contraptionOf(NodeUnderLastPress())) c->showHelp();
}

// Returns false when the press was on no node, so the popup command does nothing.
bool TMainForm::SelectNodeUnderLastPress() {
    KDPatcherNode* node = NodeUnderLastPress();
    if (!node) return false;
    // A node of the selection stands for the whole selection, as in the Edit menu; any other
    // node is taken alone.
    if (!node->Selected()) {
        Patcher().ClearSelection();
        Patcher().AddToSelection(node);
    }
    return true;
}

// The scope of Step makes the deletion a single undo step named "Delete".
void TMainForm::DeleteNodeFromMenu() {
    if (!SelectNodeUnderLastPress()) return;
    {
        VTPatchEdits::Step step(document_->Edits(), "Delete");
        Patcher().DeleteSelection();
    }
    UpdateDeviceUse();
    UpdateTransportControls();
    UpdateEditControls();
}

// The clipboard's origin is moved one kStep for this paste and put back afterwards, so the next
// Paste lands where it would have.
void TMainForm::DuplicateNodeFromMenu() {
    if (!SelectNodeUnderLastPress()) return;
    // A copy placed beside the original through the patch text, without touching the desktop
    // clipboard or where its next paste goes.
    const int keptX = clipboard_->OriginX(), keptY = clipboard_->OriginY();
    const std::string text = clipboard_->SelectionText();
    clipboard_->SetOrigin(clipboard_->OriginX() + VTPatchClipboard::kStep,
                          clipboard_->OriginY() + VTPatchClipboard::kStep);
    {
        VTPatchEdits::Step step(document_->Edits(), "Duplicate");
        view_->ShowNodes(clipboard_->PasteText(*document_, text));
    }
    clipboard_->SetOrigin(keptX, keptY);
    UpdateDeviceUse();
    UpdateTransportControls();
    UpdateEditControls();
}

// Device inputs and outputs (unnumbered makers) cannot be renamed. An empty or unchanged name is
// judged by RenameContraption.
void TMainForm::RenameNodeFromMenu() {
    VTContraption* c = contraptionOf(NodeUnderLastPress());
    if (!c || c->maker().unnumbered()) return;
    bool ok = false;
    const QString current = QString::fromStdString(c->name());
    const QString name = QInputDialog::getText(this, "Rename", "New name of " + current + ":",
                                               QLineEdit::Normal, current, &ok);
    // The dialog runs the event loop, so the patch may have changed meanwhile: look again.
    if (ok && contraptionOf(NodeUnderLastPress()) == c)
        RenameContraption(*c, name.trimmed().toStdString());
}

// A non-empty text from the edit is the reason the name was refused; it is shown and nothing else
// changes.
bool TMainForm::RenameContraption(VTContraption& contraption, const std::string& name) {
    const std::string why = document_->Edits().RenameContraption(contraption, name);
    if (!why.empty()) {
        VTMessageBox::show(why, kCaption, VTMessageButtons::Ok, VTMessageIcon::Warning);
        return false;
    }
    if (KDPatcherNode* node = contraption.node)
        Patcher().SetNodeCaption(node, contraption.name());
    // The keyboard panel names what it plays.
    keyboard_->UpdateCaption();
    UpdateEditControls();
    return true;
}

// The popup's New items place the contraption where the right button was pressed.
void TMainForm::AddContraptionFromMenu(int makerIndex) {
    AddContraptionAt(makerIndex, {lastPress_.x(), lastPress_.y()});
}

// `at` is in panel coordinates and is turned into document coordinates before the node is placed.
// A null result means the edit made nothing, and the view stays as it was.
VTContraption* TMainForm::AddContraptionAt(int makerIndex, KDPoint at) {
    VTContraption* c = document_->Edits().AddContraption(makerIndex);
    if (!c) return nullptr;
    const KDPoint place = view_->ToDocument(at);
    view_->ShowNodes({view_->AddNode(*c, place.x, place.y)});
    UpdateDeviceUse();
    UpdateTransportControls();
    UpdateEditControls();
    return c;
}

// The mouse position when it is over the viewport; otherwise 30 left and 12 above the centre,
// clamped at 0. A centre of (200, 150) gives (170, 138), and (10, 5) gives (0, 0).
KDPoint TMainForm::InsertionPoint() const {
    KDQtControlWidget* viewport = patcher_->Viewport();
    const std::optional<QPoint> mouse = patcher_->MouseInView();
    if (mouse && viewport->rect().contains(*mouse)) return patcher_->ToPanel(*mouse);
    // A new node about the centre: its corner a little up and left of it.
    const KDPoint centre = patcher_->ToPanel(viewport->rect().center());
    return {std::max(0, centre.x - 30), std::max(0, centre.y - 12)};
}

// Made on first use and kept, parented to the window. A choice adds at the point saved by
// ShowAddContraption and gives the patcher the focus back.
VTAddContraptionDialog& TMainForm::AddContraptionDialog() {
    if (!addDialog_) {
        addDialog_ = new VTAddContraptionDialog(this);
        addDialog_->OnChosen = [this](int makerIndex) {
            AddContraptionAt(makerIndex, addAt_);
            patcher_->Viewport()->setFocus();
        };
    }
    return *addDialog_;
}

// The point is taken before the dialog opens, while the mouse is still over the patcher. Makers
// are re-enabled by CanCreate each time.
void TMainForm::ShowAddContraption(const QString& search) {
    addAt_ = InsertionPoint();
    VTAddContraptionDialog& dialog = AddContraptionDialog();
    dialog.Reload([this](int index) { return document_->CanCreate(index); });
    dialog.Start(search);
}

// True if any path has a sound file name and is an existing file; folders and missing files do not
// count.
bool TMainForm::IsSoundFileDrop(const QStringList& paths) {
    return std::any_of(paths.begin(), paths.end(), [](const QString& p) {
        return VTSoundFileChooser::isSoundFileName(p.toStdString()) && QFileInfo(p).isFile();
    });
}

// Each sound file becomes a loop player holding it, stacked downwards, all as one undo step. The
// loop stops at the first player that cannot be made. Example: three files dropped at (100, 50)
// give three players, each 12 pixels below the last.
void TMainForm::DropSoundFiles(const QStringList& paths, KDPoint at) {
    VTContraptionMaker* maker = VTContraptionFactory::instance().findMaker("LoopPlayer");
    if (!maker) return;
    // Several files dropped at once come and go together.
    VTPatchEdits::Step step(document_->Edits(), "Drop Sound Files");
    for (const QString& path : paths) {
        if (!IsSoundFileDrop({path})) continue;
        VTContraption* c = AddContraptionAt(maker->index(), at);
        if (!c) break;
        auto& player = static_cast<VTLoopPlayer&>(c->processor());
        const std::string stored =
            sharedSoundFilePaths().makeRelativeSoundFileName(path.toStdString());
        player.file.setValue(stored.c_str());
        // The file is part of the making, not an edit of its own: an undo takes the player away
        // and a redo brings it back with the file.
        document_->Edits().TakeBaseline(*c);
        // Below the one before, as the view shows it now (it may have scrolled to show it).
        if (KDPatcherNode* node = c->node) at = {node->Left(), node->Bottom() + 12};
    }
}

// ---- look-ups ---------------------------------------------------------------------------------

namespace {

// Depth first, through submenus; the first action with the exact caption wins.
QAction* findInMenu(const QMenu& menu, const QString& caption) {
    for (QAction* a : menu.actions()) {
        if (a->text() == caption) return a;
        if (a->menu())
            if (QAction* inner = findInMenu(*a->menu(), caption)) return inner;
    }
    return nullptr;
}

}  // namespace

// Searches the menu bar's menus in order; the patcher popup is not searched.
QAction* TMainForm::MenuAction(const QString& caption) const {
    for (QMenu* m : {fileMenu_, editMenu_, viewMenu_, controlMenu_, helpMenu_})
        if (QAction* a = findInMenu(*m, caption)) return a;
    return nullptr;
}

// Matches on tool tips set by hint; only the standard and transport toolbars are searched.
QAction* TMainForm::ButtonAction(const QString& hint) const {
    for (QToolBar* tb : {standard_, transport_})
        for (QAction* a : tb->actions())
            if (!a->isSeparator() && a->toolTip() == hint) return a;
    return nullptr;
}

QAction* TMainForm::UndoAction() const { return act_->editUndo; }

QAction* TMainForm::RedoAction() const { return act_->editRedo; }

// Undo is enabled by a text field's own step or the document history; the field's step hides the
// history's label. With a "Delete" step the caption reads "&Undo Delete".
void TMainForm::UpdateUndoRedo(const QLineEdit* line) {
    Actions& a = *act_;
    const VTUndoHistory* history = document_ ? &document_->Edits().History() : nullptr;
    // A text field with something of its own to take back keeps the commands.
    const KDNumberEdit* edit = focusedNumberEdit(focusWidget());
    const bool lineUndo = (line && line->isUndoAvailable()) || (edit && edit->CanUndo());
    const bool lineRedo = line && line->isRedoAvailable();
    const bool undo = lineUndo || (history && history->canUndo());
    const bool redo = lineRedo || (history && history->canRedo());
    auto caption = [](const char* verb, const std::string& what) {
        return what.empty() ? QString::fromUtf8(verb)
                            : QString::fromUtf8(verb) + ' ' + QString::fromStdString(what);
    };
    a.editUndo->setText(caption("&Undo", lineUndo || !history ? "" : history->undoLabel()));
    a.editRedo->setText(caption("&Redo", lineRedo || !history ? "" : history->redoLabel()));
    a.editUndo->setEnabled(undo);
    a.btnUndo->setEnabled(undo);
    a.editRedo->setEnabled(redo);
    // The Redo button shares the menu's action; its hint stays "Redo".
    a.editRedo->setToolTip("Redo");
}

// Null for an index that got no New item.
QAction* TMainForm::MakerAction(int makerIndex) const {
    auto it = makerItems_.find(makerIndex);
    return it == makerItems_.end() ? nullptr : it->second;
}
