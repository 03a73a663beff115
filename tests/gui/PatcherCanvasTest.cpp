// SPDX-License-Identifier: GPL-3.0-or-later
// The patcher as a canvas: where new editors open, named ports and hints, the Add search,
// zoom and panning with hit tests that follow them, Space for the transport, sound files
// dropped on the patcher, and a picture of the window for the build's artefacts.
#include <QDropEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <map>

#include "GuiFixture.h"
#include "app/gui/VTAddContraptionDialog.h"
#include "contraptions/VTEditorWindow.h"
#include "editors/VTFormHeader.h"
#include "editors/VTPropertiesPane.h"
#include "library/sequencers/VTLoopPlayer.h"
#include "support/TestSoundFiles.h"
#include "ui/qt/KDQtControlWidget.h"

namespace vantrel::test {
namespace {

// The contraption's editor window as a QWidget, or null when it has no editor or the dynamic_cast
// fails.
QWidget* windowOf(VTContraption* c) {
    return dynamic_cast<QWidget*>(c->formState().editorWindow());
}

// Fixture for canvas tests: events go to the viewport, and onScreen maps panel coordinates to
// viewport pixels under the current zoom and scroll, so points are named where the nodes are and
// hit where they show.
class PatcherCanvas : public MainFormTest {
protected:
    KDQtPatcherWidget& widget() { return form->PatcherWidget(); }
    KDQtControlWidget* viewport() { return widget().Viewport(); }
    QPoint onScreen(KDPoint p) { return widget().ToViewport(p); }
    // Sends one wheel event of `delta` (120 per notch, positive away from the user) at `at` with
    // the given modifiers, straight to the viewport, so no real mouse is needed.
    void wheel(QPoint at, int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent e(at, viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &e);
    }
};

// ---- editors ---------------------------------------------------------------------------------

TEST_F(PatcherCanvas, NewEditorsOpenWhereTheyHideNoOtherWindowsHeader) {
    make();
    std::vector<QWidget*> windows;
    // Six kinds opened in turn, each node 30 pixels below the previous one, so the placement rule
    // is tried on a stack of editors.
    const char* kinds[] = {"TestGen", "Flanger", "Phaser", "RingAM", "MParaEQ", "5Combs"};
    for (const char* kind : kinds) {
        VTContraption* c = addFromMenu(kind, 10, 10 + 30 * int(windows.size()));
        ASSERT_NE(c, nullptr) << kind;
        c->showEditor();
        ASSERT_NE(windowOf(c), nullptr) << kind;
        windows.push_back(windowOf(c));
    }
    settle();
    EXPECT_EQ(windows.front()->pos(), QPoint(0, 0)) << "the first takes the corner";
    // Each window opens on top: none opened later lies over an earlier one's header.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        QWidget* a = windows[i];
        // The header strip of window a: from its top-left corner, as wide as the window and
        // VTFormHeader::kHeight tall.
        const QRect header(a->pos(), QSize(a->width(), VTFormHeader::kHeight));
        for (std::size_t j = i + 1; j < windows.size(); ++j) {
            EXPECT_FALSE(windows[j]->geometry().intersects(header))
                << windows[j]->windowTitle().toStdString() << " hides the header of "
                << a->windowTitle().toStdString();
            // Distinct corners as well, so no later window sits exactly on an earlier one.
            EXPECT_NE(windows[j]->pos(), a->pos());
        }
    }
    // The second found room beside or below the first, not over it.
    EXPECT_FALSE(windows[1]->geometry().intersects(windows[0]->geometry()));
}

TEST_F(PatcherCanvas, AnEditorOpensWhereTheDocumentKeptItUnlessThatCoversAHeader) {
    make();
    VTContraption* first = addFromMenu("TestGen", 10, 10);
    first->showEditor();
    VTContraption* kept = addFromMenu("Flanger", 10, 60);
    // A position stored in the form state, as a document would give it; 0,250 lies below the first
    // editor and clear of its header.
    kept->formState().setEditorPosition(0, 250);  // a place the document gave, free
    kept->showEditor();
    EXPECT_EQ(windowOf(kept)->pos(), QPoint(0, 250));

    // A place over the other's header: straight down, below that window.
    kept->formState().closeEditor();
    kept->formState().setEditorPosition(0, 0);
    kept->showEditor();
    const QRect other = windowOf(first)->geometry();
    EXPECT_EQ(windowOf(kept)->x(), 0);
    // The stored 0,0 covers the first editor's header, so the window keeps x 0 and moves down
    // until it starts below the bottom of the first window.
    EXPECT_GT(windowOf(kept)->y(), other.bottom());
}

// ---- ports and hints -------------------------------------------------------------------------

TEST_F(PatcherCanvas, PortsAreNamedAndNodesDescribedInTheirHints) {
    make();
    VTContraption* mixer = addFromMenu("S2Mixer", 20, 40);
    KDPatcherNode* n = nodeOf(mixer);
    // Inlets sit along the top edge and outlets along the bottom, 20 pixels apart from 12 in: Left
    // + 12 + 60 is inlet 3, named "Ch 2 Right"; Left + 12 below the bottom is the first outlet;
    // the body gives the maker's description.
    EXPECT_EQ(panel().HintAt(n->Left() + 12 + 20 * 3, n->Top() + 1), "Ch 2 Right");
    EXPECT_EQ(panel().HintAt(n->Left() + 12, n->Bottom() + 2), "Left Out");
    EXPECT_EQ(panel().HintAt(n->Left() + 5, n->Top() + 12), mixer->maker().description());

    // The widget shows the hint as its tool tip and lights the port under the mouse.
    const QPoint port = onScreen({n->Left() + 12 + 20, n->Top() - 2});
    QTest::mouseMove(viewport(), port);
    EXPECT_EQ(panel().HighlightNode(), n);
    EXPECT_EQ(panel().HighlightInlet(), 1);
    // A tool-tip event at that point asks the widget for the hint there.
    QHelpEvent help(QEvent::ToolTip, port, viewport()->mapToGlobal(port));
    QApplication::sendEvent(viewport(), &help);
    EXPECT_EQ(QToolTip::text().toStdString(), "Ch 1 Right");
    QToolTip::hideText();
}

// ---- the Add search --------------------------------------------------------------------------

TEST_F(PatcherCanvas, TheAddSearchFiltersByNameCategoryAndDescription) {
    make();
    form->ShowAddContraption();
    VTAddContraptionDialog& add = form->AddContraptionDialog();
    // An empty search lists every registered maker.
    EXPECT_EQ(add.Shown().size(), std::size_t(VTContraptionFactory::instance().makerCount()));
    auto shownNames = [&] {
        std::vector<std::string> out;
        for (int i : add.Shown()) out.push_back(VTContraptionFactory::instance().maker(i).name());
        return out;
    };
    add.Search().setText("reverb");
    ASSERT_FALSE(add.Shown().empty());
    EXPECT_EQ(shownNames().front(), "NastyReverb");
    // Words may match in the name, the category or the description; every word has to match, in
    // any case.
    add.Search().setText("busses 12");  // a category and a word of the description
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"M12Buss", "S12Buss"}));
    add.Search().setText("STEREO delay");  // any case, every word
    EXPECT_EQ(shownNames(), std::vector<std::string>{"SDelay"});
    add.Search().setText("no such kind");
    EXPECT_TRUE(add.Shown().empty());
    // With the list empty, Return adds nothing; the dialog is closed by reject.
    QTest::keyClick(&add.Search(), Qt::Key_Return);
    EXPECT_EQ(doc().ContraptionCount(), 0) << "Return with nothing listed adds nothing";
    add.reject();
}

TEST_F(PatcherCanvas, ReturnInsertsTheChosenKindAtTheViewsCentreAndUndoTakesItBack) {
    make();
    // The dialog opens with "flang" typed, and Return makes the first kind listed.
    form->ShowAddContraption("flang");
    VTAddContraptionDialog& add = form->AddContraptionDialog();
    EXPECT_TRUE(add.isVisible());
    QTest::keyClick(&add.Search(), Qt::Key_Return);
    EXPECT_FALSE(add.isVisible());
    ASSERT_EQ(doc().ContraptionCount(), 1);
    VTContraption* c = doc().ContraptionAt(0);
    EXPECT_EQ(c->makerName(), "Flanger");
    // The new node lands near the view's centre: its bounds grown by 40 and 20 pixels must hold
    // the viewport's centre mapped into panel coordinates.
    const KDPoint centre = widget().ToPanel(viewport()->rect().center());
    EXPECT_TRUE(nodeOf(c)->BoundsRect().Inflated(40, 20).Contains(centre.x, centre.y));
    // The insert is a single undoable step.
    form->EditUndo();
    EXPECT_EQ(doc().ContraptionCount(), 0);
}

TEST_F(PatcherCanvas, TypingOnThePatcherStartsTheSearchAndArrowsPickFromTheList) {
    make();
    // A key typed on the focused patcher opens the search with that character already in it; the
    // mouse point at 70,90 becomes the place of the new node.
    focusPatcher();
    QTest::mouseMove(viewport(), QPoint(70, 90));
    QTest::keyClicks(viewport(), "m");
    VTAddContraptionDialog& add = form->AddContraptionDialog();
    ASSERT_TRUE(add.isVisible());
    EXPECT_EQ(add.Search().text(), "m");
    add.Search().setText("mixer 4");
    // Down moves the list from row 0 to row 1; the row's UserRole data is a maker index, compared
    // with the maker of what Return makes.
    QTest::keyClick(&add.Search(), Qt::Key_Down);
    const int chosen = add.List().currentItem()->data(Qt::UserRole).toInt();
    EXPECT_EQ(add.List().currentRow(), 1);
    QTest::keyClick(&add.Search(), Qt::Key_Return);
    ASSERT_EQ(doc().ContraptionCount(), 1);
    EXPECT_EQ(doc().ContraptionAt(0)->maker().index(), chosen);
    KDPatcherNode* n = nodeOf(doc().ContraptionAt(0));
    EXPECT_EQ(n->Left(), 70) << "under the mouse";
    EXPECT_EQ(n->Top(), 90);
}

// With a SoundOut already present its maker is listed but disabled, and Return on it adds nothing:
// the count stays 1.
TEST_F(PatcherCanvas, KindsThatCannotBeMadeNowAreListedButNotChosen) {
    make();
    ASSERT_NE(addFromMenu("SoundOut", 10, 10), nullptr);
    form->ShowAddContraption("SoundOut");
    VTAddContraptionDialog& add = form->AddContraptionDialog();
    ASSERT_EQ(add.Shown().front(), makerIndex("SoundOut"));
    EXPECT_FALSE(add.List().item(0)->flags() & Qt::ItemIsEnabled);
    QTest::keyClick(&add.Search(), Qt::Key_Return);
    EXPECT_EQ(doc().ContraptionCount(), 1);
    add.reject();
}

TEST_F(PatcherCanvas, AddContraptionIsInTheEditMenuOnCtrlT) {
    make();
    QAction* item = form->MenuAction("Add C&ontraption...");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence("Ctrl+T"));
    // No other command of the window takes the keys the patcher's commands use.
    std::map<QString, int> uses;
    for (QAction* a : form->findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts()) ++uses[k.toString()];
    // Each key sequence is normalised by toString before counting, so every one of these keys must
    // belong to exactly one action of the window.
    for (const char* key : {"Ctrl+T", "Ctrl++", "Ctrl+=", "Ctrl+-", "Ctrl+0", "Space"})
        EXPECT_EQ(uses[QKeySequence(key).toString()], 1) << key;
}

// ---- zoom and scrolling ----------------------------------------------------------------------

TEST_F(PatcherCanvas, HitTestsFollowTheZoom) {
    make();
    // The pane is fixed at 400 pixels so the layout does not hang on the default share.
    form->SetPatcherWidth(400);
    settle();
    VTContraption* gen = addFromMenu("TestGen", 10, 10);
    VTContraption* out = addFromMenu("SoundOut", 10, 70);
    // Zooming about viewport point 0,0 keeps the panel origin where it was, so node coordinates in
    // panel pixels do not change.
    widget().SetZoom(200, QPoint(0, 0));
    ASSERT_EQ(widget().Zoom(), 200);
    EXPECT_EQ(nodeOf(gen)->Left(), 10) << "zooming about the corner moves nothing";
    KDPatcherNode* a = nodeOf(gen);
    KDPatcherNode* b = nodeOf(out);

    // A wire drawn with the mouse, from port to port as they show at 200%.
    const QPoint from = onScreen({a->Left() + 12, a->Bottom() + 1});
    const QPoint to = onScreen({b->Left() + 12 + 20, b->Top() - 2});
    QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport(), (from + to) / 2);
    QTest::mouseMove(viewport(), to);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);
    ASSERT_EQ(out->connectionCount(), 1);
    EXPECT_EQ(out->connection(0).inlet, 1);

    // A click on the wire's middle selects it.
    KDPatcherConnection* wire = panel().Connections(0);
    const QPoint middle = onScreen({(wire->StartPoint().x + wire->EndPoint().x) / 2,
                                    (wire->StartPoint().y + wire->EndPoint().y) / 2});
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, middle);
    ASSERT_EQ(panel().SelectedConnectionCount(), 1);

    // A node dragged 40 screen pixels moves 20 of its own.
    const QPoint body = onScreen({a->Left() + 5, a->Top() + 12});
    QTest::mousePress(viewport(), Qt::LeftButton, {}, body);
    QTest::mouseMove(viewport(), body + QPoint(20, 0));
    QTest::mouseMove(viewport(), body + QPoint(40, 0));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, body + QPoint(40, 0));
    EXPECT_EQ(a->Left(), 30);

    // A rubber band from screen pixels selects what it covers in panel pixels.
    widget().SetZoom(50, QPoint(0, 0));
    const QPoint bandFrom = onScreen({b->Left() - 4, b->Top() - 8});
    const QPoint bandTo = onScreen({b->Right() + 4, b->Bottom() + 4});
    QTest::mousePress(viewport(), Qt::LeftButton, {}, bandFrom);
    QTest::mouseMove(viewport(), bandTo);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, bandTo);
    ASSERT_EQ(panel().SelectedNodeCount(), 1);
    EXPECT_EQ(panel().SelectedNode(0), b);
}

// One notch raises 100 to 110, and twenty more stop at the ceiling of 400; Zoom Out takes 100 to
// 90 and, repeated, stops at 25; one Zoom In from 25 gives 33, so the steps are not a fixed
// amount.
TEST_F(PatcherCanvas, CtrlWheelAndTheKeysZoomBetweenAQuarterAndFourTimesAboutTheMouse) {
    make();
    VTContraption* gen = addFromMenu("TestGen", 40, 40);
    const QPoint at = onScreen({40, 40});
    wheel(at, 120, Qt::ControlModifier);
    EXPECT_EQ(widget().Zoom(), 110);
    // The node's corner at panel 40,40 was under the mouse before the zoom and maps to the same
    // screen point after it.
    EXPECT_EQ(onScreen({nodeOf(gen)->Left(), nodeOf(gen)->Top()}), at)
        << "the point under the mouse stays there";
    for (int i = 0; i < 20; ++i) wheel(at, 120, Qt::ControlModifier);
    EXPECT_EQ(widget().Zoom(), 400);
    form->MenuAction("Actual Si&ze")->trigger();
    EXPECT_EQ(widget().Zoom(), 100);
    form->MenuAction("Zoom O&ut")->trigger();
    EXPECT_EQ(widget().Zoom(), 90);
    for (int i = 0; i < 20; ++i) form->MenuAction("Zoom O&ut")->trigger();
    EXPECT_EQ(widget().Zoom(), 25);
    form->MenuAction("Zoom &In")->trigger();
    EXPECT_EQ(widget().Zoom(), 33);

    // The plain wheel scrolls, Shift sideways; neither zooms.
    // (Content far away, each node scrolled into view as it is made, then the view back at
    // its start.)
    widget().SetZoom(100);
    // A node made far below gives content to scroll; scrolling to the top brings the view back to
    // its start.
    ASSERT_NE(addFromMenu("TestGen", 40, 2000), nullptr);
    panel().Scroll(KDScrollBarKind::Vertical, KDScrollCode::Top);
    const int top = nodeOf(gen)->Top();
    // A notch toward the user (-120) scrolls down, so the node's Top, which moves with the scroll,
    // falls; the zoom stays 100.
    wheel(at, -120, Qt::NoModifier);
    EXPECT_LT(nodeOf(gen)->Top(), top);
    EXPECT_EQ(widget().Zoom(), 100);
    // A node far to the right gives width to scroll; Shift with the same wheel moves the view
    // sideways.
    ASSERT_NE(addFromMenu("TestGen", 3000, 40), nullptr);
    panel().Scroll(KDScrollBarKind::Horizontal, KDScrollCode::Top);
    const int left = nodeOf(gen)->Left();
    wheel(at, -120, Qt::ShiftModifier);
    EXPECT_LT(nodeOf(gen)->Left(), left);
}

TEST_F(PatcherCanvas, TheMiddleButtonDragsTheViewWithoutEditing) {
    make();
    form->SetPatcherWidth(400);
    settle();
    VTContraption* gen = addFromMenu("TestGen", 40, 40);
    widget().SetZoom(200, QPoint(0, 0));
    const std::size_t steps = doc().Edits().History().stepCount();
    // The middle drag from 100,100 to 60,80 is -40,-20 screen pixels, which at 200% is -20,-10
    // panel pixels: the node at 40,40 shows at 20,30.
    QTest::mousePress(viewport(), Qt::MiddleButton, {}, QPoint(100, 100));
    QTest::mouseMove(viewport(), QPoint(60, 80));
    QTest::mouseRelease(viewport(), Qt::MiddleButton, {}, QPoint(60, 80));
    EXPECT_EQ(nodeOf(gen)->Left(), 20);
    EXPECT_EQ(nodeOf(gen)->Top(), 30);
    // Panning is a change of view, not an edit, so the history keeps its step count.
    EXPECT_EQ(doc().Edits().History().stepCount(), steps) << "no step recorded";
}

TEST_F(PatcherCanvas, TheZoomIsKeptWithThePaneLayout) {
    make();
    widget().SetZoom(150);
    const std::string file = path("zoomed.vtx");
    dialogs->savePaths.push_back(file);
    form->FileSaveAs();
    // The zoom is written into visual1, as the last value before the contraptions section.
    EXPECT_NE(read(file).find("visual1:\n\t"), std::string::npos);
    EXPECT_NE(read(file).find("\n\t150\ncontraptions:"), std::string::npos);
    // FileNew asks whether to save the changed document, answered No; the zoom is then put back to
    // 100 so opening must bring 150 back.
    dialogs->saveAnswers.push_back(FakeDialogs::Answer::No);
    form->FileNew();
    widget().SetZoom(100);
    ASSERT_TRUE(form->OpenPath(file));
    EXPECT_EQ(widget().Zoom(), 150);
}

// ---- Space -----------------------------------------------------------------------------------

TEST_F(PatcherCanvas, SpaceStartsAndStopsTheTransportUnlessATextFieldHasTheFocus) {
    make();
    focusPatcher();
    // Space on the focused patcher toggles the transport on, then off.
    QTest::keyClick(viewport(), Qt::Key_Space);
    EXPECT_TRUE(doc().IsPlaying());
    QTest::keyClick(viewport(), Qt::Key_Space);
    EXPECT_FALSE(doc().IsPlaying());

    // The tempo field takes the blank as text.
    form->TempoWidget().setFocus();
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(doc().IsPlaying());
}

// ---- dropping sound files --------------------------------------------------------------------

namespace {

// Drags a file over `target` and drops it at `at`, as a file manager does; false when the
// target refuses the drag.
bool dropFile(QWidget* target, QPoint at, const std::string& file) {
    // Sends the drag-enter with the file's URL as the drag's data; only an accepted enter is
    // followed by the drop, as with a real drag.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return true;
}

}  // namespace

TEST_F(PatcherCanvas, AWaveDroppedOnThePatcherBecomesALoopPlayerThere) {
    make();
    const std::string wav = path("beat.wav");
    // Copied under the test's own name, so the player's file name shows it came from this drop.
    std::filesystem::copy_file(VANTREL_EXAMPLES_DIR "/samples/loop.wav", wav);
    // Dropped at panel point 50,60 mapped to the screen; the node's top-left must come out at that
    // point.
    const QPoint at = onScreen({50, 60});
    ASSERT_TRUE(dropFile(viewport(), at, wav));
    ASSERT_EQ(doc().ContraptionCount(), 1);
    VTContraption* c = doc().ContraptionAt(0);
    EXPECT_EQ(c->makerName(), "LoopPlayer");
    EXPECT_EQ(nodeOf(c)->Left(), 50);
    EXPECT_EQ(nodeOf(c)->Top(), 60);
    // The cast rests on the maker name checked just above.
    auto& player = static_cast<VTLoopPlayer&>(c->processor());
    ASSERT_NE(player.file.text(), nullptr);
    EXPECT_EQ(std::filesystem::path(player.file.text()).filename(), "beat.wav");

    // The drop is one undoable step; redo makes the player again with the same file.
    form->EditUndo();
    EXPECT_EQ(doc().ContraptionCount(), 0);
    form->EditRedo();
    ASSERT_EQ(doc().ContraptionCount(), 1);
    auto& again = static_cast<VTLoopPlayer&>(doc().ContraptionAt(0)->processor());
    EXPECT_EQ(std::filesystem::path(again.file.text()).filename(), "beat.wav");

    // Anything but sound files is left to the window.
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(QString::fromStdString(path("song.vtx")))});
    write(path("song.vtx"), ".vtx 0.6\nend\n");
    QDragEnterEvent other(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    other.ignore();
    QApplication::sendEvent(viewport(), &other);
    EXPECT_EQ(doc().ContraptionCount(), 1);
}

// Any sound file the file chooser offers is taken as a WAV file is.
TEST_F(PatcherCanvas, AFlacDroppedOnThePatcherBecomesALoopPlayerToo) {
    make();
    const std::string flac = path("Beat.FLAC");
    // The upper-case extension is accepted as well as the lower-case one.
    writeTestSound(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000, 9600);
    ASSERT_TRUE(dropFile(viewport(), onScreen({50, 60}), flac));
    ASSERT_EQ(doc().ContraptionCount(), 1);
    VTContraption* c = doc().ContraptionAt(0);
    EXPECT_EQ(c->makerName(), "LoopPlayer");
    auto& player = static_cast<VTLoopPlayer&>(c->processor());
    ASSERT_NE(player.file.text(), nullptr);
    EXPECT_EQ(std::filesystem::path(player.file.text()).filename(), "Beat.FLAC");
}

// ---- the picture -----------------------------------------------------------------------------

TEST_F(PatcherCanvas, SavesAPictureOfTheDemoWithTwoEditorsOpen) {
    make();
    // A fixed window size, so the pictures have the same size each run.
    form->resize(1280, 760);
    ASSERT_TRUE(form->OpenPath(VANTREL_EXAMPLES_DIR "/groove.vtx"));
    // An editor is opened only for the names the demo holds.
    for (const char* name : {"Drums_1", "NastyReverb_1"})
        if (VTContraption* c = doc().FindContraption(name)) c->showEditor();
    settle();
    const QString file = QStringLiteral(VANTREL_SCREENSHOT_DIR "/main-window.png");
    // grab renders the window; the saved PNG must be a file of more than zero bytes.
    ASSERT_TRUE(form->grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 0);
    // And the patcher zoomed, to see that nodes, tabs and wires scale together.
    widget().SetZoom(150, QPoint(0, 0));
    settle();
    ASSERT_TRUE(form->grab().save(QStringLiteral(VANTREL_SCREENSHOT_DIR "/main-window-150.png")));
}

}  // namespace
}  // namespace vantrel::test
