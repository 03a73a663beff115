// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/VTMainEngine.h"
#include "app/gui/VTPatchClipboard.h"
#include "app/gui/VTPatchView.h"
#include "app/gui/VTSecondaryWindows.h"
#include "document/KDReloadManager.h"
#include "platform/qt/KDQtTextClipboard.h"
#include "ui/KDGeometry.h"
#include "ui/KDNumberEdit.h"
#include "ui/qt/KDQtHosted.h"

class KDDocumentDialogs;
class KDPatcherNode;
class KDPatcherPanel;
class KDQtPatcherWidget;
class KDQtWinSplit;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class TDocumentReadProgress;
class TKeyboardPanel;
class TMeterToolBar;
class TStatusLoadPanel;
struct PluginFolder;
class VTDocument;
class VTMessageBox;
class VTPropertiesPane;
class VTQtEditorFactory;
class VTSettingsStore;
class VTUndoCommand;
class VTAddContraptionDialog;
class VTContraption;

// The program's main window: menus, the Standard and Transport toolbars, the two meter
// toolbars, the status bar, and the patcher pane beside the properties pane with a splitter
// between them. It owns the one document and answers its file commands.
//
// What the start-up does with it:
//   TMainForm form(engineLink, settings);     // restores meters and toolbars, builds menus
//   form.SetAboutHandler([&] { about.exec(); });
//   form.SetSecondaryWindows(&windows);        // export, settings, modulation, quick-map
//   (placement from "Main Window", then show)
//   if (path) form.OpenPath(*path);            // the command-line document
//   if (startDacs) form.EnableAudio();         // /STARTDACS
//   if (startClock) form.PlayFromStart();      // /STARTCLOCK
// Closing the window asks to save; the layout is stored when the window is destroyed
// (StoreLayout may be called earlier, for instance before the start-up stores the placement).
//
// The makers must be registered before construction unless the plug-in tree is given: then the
// window registers the table and the scanned plug-ins itself (registerPluginMakers).
class TMainForm : public QMainWindow {
public:
    enum class ToolDock { Top, Bottom, Right, Left, Floating };

    struct Options {
        // The document's questions; none gives the window's message boxes and file dialogs.
        std::unique_ptr<KDDocumentDialogs> dialogs;
        // The "VST Plugins" submenu's tree; none scans the plug-in folders.
        const PluginFolder* plugins = nullptr;
        // The "LV2 Plugins" submenu's tree; with `plugins` given, none leaves the submenu out,
        // and without it the LV2 plug-ins are scanned too, on a thread of their own: the
        // submenu is added when their list is ready (at once when it was made before).
        const PluginFolder* lv2Plugins = nullptr;
        // The mixer command; none looks for one (VTVolumeControl::command()).
        std::optional<std::vector<std::string>> volumeCommand;
    };

    TMainForm(VTMainEngine& engine, VTSettingsStore& settings);
    TMainForm(VTMainEngine& engine, VTSettingsStore& settings, Options options);
    ~TMainForm() override;

    VTDocument* Document() const { return document_.get(); }
    // The stored settings the windows keep their choices in.
    VTSettingsStore& SettingsStore() const { return settings_; }
    KDPatcherPanel& Patcher() const;
    KDQtPatcherWidget& PatcherWidget() const { return *patcher_; }
    VTPropertiesPane& PropertiesPane() const { return *scrollBox_; }
    VTPatchClipboard& PatchClipboard() { return *clipboard_; }
    KDReloadManager& ReloadManager() { return reload_; }

    void SetAboutHandler(std::function<void()> handler) { about_ = std::move(handler); }
    void SetSecondaryWindows(VTSecondaryWindows* windows) {
        windows_ = windows ? windows : &noWindows_;
    }

    // --- File (each runs the main window's reactions to a replaced document)
    void FileNew();
    void FileOpen();
    // Opens a path (Reopen, the command line); false when the document did not change.
    bool OpenPath(const std::string& path);
    void FileRevert();
    void FileSave();
    void FileSaveAs();
    // A document dropped on the window: opened as Open does.
    void DropDocument(const std::string& path);
    // "*" before the title while the document differs from its file.
    void UpdateCaption();
    // The patcher again from the document, and the tempo field from its tempo.
    void RebuildPatcher();
    // The progress of document reads (its dialog is there while a read is under way).
    TDocumentReadProgress& ReadProgress() const { return *readProgress_; }

    // --- Edit: the patch when the patcher has the focus, the focused text field otherwise.
    // Undo and Redo: the focused text field's own when it has something to take back,
    // otherwise the document's history.
    void EditUndo();
    void EditRedo();
    void EditCut();
    void EditCopy();
    void EditPaste();
    void EditClear();
    void EditSelectAll();
    void UpdateEditControls();

    // --- Control
    void EnableAudio();  // toggles; a failing start shows its message and leaves audio off
    void PlayFromStart();
    void Play();
    void Stop();
    void GoToStart();
    void SetTempo(double bpm);
    void ToggleMidiControllers();
    void ToggleChaseSync();
    void UpdateTransportControls();
    // The sync code's notice that playback started or stopped; safe from any thread.
    void PostSyncPlaybackChanged();

    // --- View
    void PatcherPaneCommand();
    void PropertiesPaneCommand();
    // "Keyboard": shows or hides the keyboard panel, which plays the selected contraption.
    void ShowKeyboardPanel(bool shown);
    // Runs the command when the pane is not shown as asked.
    void ShowPatcherPane(bool shown);
    void ShowPropertiesPane(bool shown);
    bool PatcherPaneShown() const;
    bool PropertiesPaneShown() const;
    int PatcherWidth() const;
    void SetPatcherWidth(int width);  // limited to MaxPatcherWidth
    int MaxPatcherWidth() const;
    int ClientWidth() const;
    void StoreNodePositions() const;
    void VolumeControl();

    // --- Toolbars and meters
    void DockToolbar(QToolBar* toolbar, ToolDock dock);
    ToolDock DockOf(QToolBar* toolbar) const;
    // The Standard and Transport toolbars' pop-up: where to dock them.
    QMenu& DockMenu(QToolBar* toolbar);
    // "Meters" (InputMeters, OutputMeters) and "Toolbars" in the settings store.
    void RestoreLayout();
    void StoreLayout();

    // --- The patcher pop-up
    // What a mouse press on the patcher does: remembers the point and the node under it; the
    // right button opens the pop-up there.
    void PatcherPressed(int x, int y, bool rightButton);
    void OpenNodeEditor();  // the pop-up's "Open Editor", and a double click
    void ShowNodeHelp();
    // The pop-up's "Delete" and "Duplicate": the node under the press, or the selection when
    // that node is part of it; each is one step of the history.
    void DeleteNodeFromMenu();
    void DuplicateNodeFromMenu();
    // The pop-up's "Rename...": asks for the node's new name and renames it. The device
    // inputs and outputs keep their names.
    void RenameNodeFromMenu();
    // Renames a contraption as one step of the history, its node's caption and its editor's
    // following; a name the naming rule refuses is explained in a message and changes nothing.
    bool RenameContraption(VTContraption& contraption, const std::string& name);
    void AddContraptionFromMenu(int makerIndex);
    // A new contraption of a kind with its node's corner at a patcher point, as one step of the
    // history; none when the kind cannot be made now.
    VTContraption* AddContraptionAt(int makerIndex, KDPoint at);
    // "Add Contraption...": the search over every kind, started with `search`; the kind chosen
    // lands at InsertionPoint() as it was when the search opened.
    void ShowAddContraption(const QString& search = {});
    VTAddContraptionDialog& AddContraptionDialog();
    // Where a kind chosen from the keyboard lands: under the mouse when it rests on the
    // patcher, otherwise about the view's centre.
    KDPoint InsertionPoint() const;
    // Sound files dropped on the patcher: a LoopPlayer for each, playing it, from the point of
    // the drop down. Whether the files are ones the patcher takes.
    static bool IsSoundFileDrop(const QStringList& paths);
    void DropSoundFiles(const QStringList& paths, KDPoint at);

    // --- Parts for tests and for the start-up
    QMenu& FileMenu() const { return *fileMenu_; }
    QMenu& EditMenu() const { return *editMenu_; }
    QMenu& ViewMenu() const { return *viewMenu_; }
    QMenu& ControlMenu() const { return *controlMenu_; }
    QMenu& HelpMenu() const { return *helpMenu_; }
    QMenu& ToolbarsMenu() const { return *toolbarsMenu_; }
    QMenu& ReopenMenu() const { return *reopenMenu_; }
    QMenu& PatcherPopup() const { return *patcherPopup_; }
    QMenu& NewMenu() const { return *newMenu_; }
    QToolBar& StandardToolbar() const { return *standard_; }
    QToolBar& TransportToolbar() const { return *transport_; }
    TMeterToolBar& InputMeters() const { return *inputMeters_; }
    TMeterToolBar& OutputMeters() const { return *outputMeters_; }
    TStatusLoadPanel& LoadPanel() const { return *loadPanel_; }
    QLabel& DevicePanel() const { return *devicePanel_; }
    QLabel& Timecode() const { return *timecode_; }
    KDNumberEdit& TempoEdit() const { return tempo_->control(); }
    QWidget& TempoWidget() const { return *tempo_; }
    KDQtWinSplit& Splitter() const { return *split_; }
    TKeyboardPanel& KeyboardPanel() const { return *keyboard_; }
    QMainWindow& PatcherPane() const { return *patcherPane_; }
    QTimer& CpuLoadTimer() { return cpuTimer_; }
    QTimer& MeterAndClockTimer() { return meterTimer_; }
    // The menu action of a command by its caption ("&Save", "Cu&t" ...), or the toolbar
    // button's by its hint ("Play", "Undo" ...).
    QAction* MenuAction(const QString& caption) const;
    QAction* ButtonAction(const QString& hint) const;
    QAction* MakerAction(int makerIndex) const;
    // The Edit menu's Undo and Redo items, whose captions name the step.
    QAction* UndoAction() const;
    QAction* RedoAction() const;
    QPoint LastPress() const { return lastPress_; }
    int LastNode() const { return lastNode_; }

    // Refreshes the menus' enabling and ticks as their aboutToShow does.
    void UpdateFileMenu();
    // Save and Revert from the document's state; also run every 250 milliseconds.
    void UpdateFileCommandState();
    void UpdateViewMenu();
    void UpdateControlMenu();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Actions;

    void BuildPanes();
    void BuildKeyboardPanel();
    // The selected contraption the keyboard panel plays: the first selected with a note inlet.
    VTContraption* SelectedPlayable() const;
    void BuildActions();
    void BuildMenus();
    void BuildToolbars();
    void BuildStatusBar();
    void BuildPatcherPopup(const PluginFolder& plugins, const PluginFolder& lv2Plugins);
    // Adds the "LV2 Plugins" submenu when the scan started at construction is done.
    void AddLV2PluginsWhenScanned();
    // A document read has begun its steps: the patcher and the window's ticks let go of the
    // contraptions it replaces until FinishRead.
    void LetGoBeforeRead();
    // After a read: the ticks run again, and a read the user stopped shows the patch put back.
    void FinishRead();
    void AddPluginItems(QMenu& menu, const PluginFolder& folder);
    QAction* AddMakerItem(QMenu& menu, int makerIndex, const QString& caption);
    void ConnectPatcher();
    void ConnectToolbar(QToolBar* toolbar);
    void ToolbarDockChanged(QToolBar* toolbar);

    void AfterReplace(const std::optional<std::string>& previousPath);
    // Says once, in the status bar, which sound files of the patch just read cannot be played
    // (their editors mark them); clears an earlier notice when all can.
    void ReportUnreadableSoundFiles();
    // Brings the window up to date with what an undo or redo changed.
    void AfterHistoryStep(const VTUndoCommand* command);
    void UpdateUndoRedo(const QLineEdit* line);
    void RebuildTempoField();
    void UpdateDeviceUse();
    void StartAudioForPlay();
    void MeterAndClockTick();
    void CpuLoadTick();
    void UpdateDevicePanel();
    void ClientResized(int oldWidth, int newWidth);
    void ApplyPatcherTick(bool tick);
    void ApplyPropertiesTick(bool tick);
    void ApplyPatcherTickOnly(bool tick);
    void ApplyPropertiesTickOnly(bool tick);
    void LayoutClient();
    void AlignPatcherLeft();
    void FillWithPatcher();
    void DestroyDocument();
    KDPatcherNode* NodeUnderLastPress() const;
    // Makes the node under the last press (or its selection) what the pop-up acts on; false
    // when the press found no node.
    bool SelectNodeUnderLastPress();
    std::vector<std::string> VolumeCommand() const;

    VTMainEngine& engine_;
    VTSettingsStore& settings_;
    VTSecondaryWindows noWindows_;
    VTSecondaryWindows* windows_ = &noWindows_;
    std::function<void()> about_;
    std::optional<std::vector<std::string>> volumeCommand_;
    std::unique_ptr<VTMessageBox> ownMessageBox_;
    KDQtTextClipboard qtClipboard_;

    QWidget* client_ = nullptr;
    QMainWindow* patcherPane_ = nullptr;  // Panel2, with LeftDock at its left edge
    KDQtPatcherWidget* patcher_ = nullptr;
    KDQtWinSplit* split_ = nullptr;
    VTPropertiesPane* scrollBox_ = nullptr;
    TKeyboardPanel* keyboard_ = nullptr;
    std::unique_ptr<VTQtEditorFactory> editorFactory_;
    bool patcherFills_ = false;
    // The patcher pane's width while nobody chose one (no document layout, no splitter drag):
    // most of the window, following its size. -1 once a width was chosen.
    int autoPatcherWidth_ = 180;
    bool layingOut_ = false;

    std::unique_ptr<Actions> act_;
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* controlMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QMenu* toolbarsMenu_ = nullptr;
    QMenu* reopenMenu_ = nullptr;
    QMenu* patcherPopup_ = nullptr;
    QMenu* newMenu_ = nullptr;
    std::map<int, QAction*> makerItems_;
    std::map<QToolBar*, QMenu*> dockMenus_;

    QToolBar* standard_ = nullptr;
    QToolBar* transport_ = nullptr;
    TMeterToolBar* inputMeters_ = nullptr;
    TMeterToolBar* outputMeters_ = nullptr;
    std::vector<QAction*> transportTempoParts_;  // hidden when docked at a side
    QLabel* timecode_ = nullptr;
    KDQtHosted<KDNumberEdit>* tempo_ = nullptr;
    TStatusLoadPanel* loadPanel_ = nullptr;
    QLabel* devicePanel_ = nullptr;  // output device, latency and xruns, beside the load
    QTimer cpuTimer_;
    QTimer meterTimer_;
    QTimer fileStateTimer_;
    QTimer lv2ScanTimer_;

    QPoint lastPress_;
    int lastNode_ = -1;
    VTAddContraptionDialog* addDialog_ = nullptr;
    KDPoint addAt_;

    KDReloadManager reload_;
    std::unique_ptr<VTDocument> document_;
    std::unique_ptr<VTPatchView> view_;
    std::unique_ptr<TDocumentReadProgress> readProgress_;
    bool meterTickBeforeRead_ = false;
    bool fileTickBeforeRead_ = false;
    std::unique_ptr<VTPatchClipboard> clipboard_;
    bool layoutStored_ = false;
    // The stored devices not there at start-up, until the first document opened shows them.
    std::string deviceNotice_;
};
