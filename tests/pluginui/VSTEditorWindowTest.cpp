// SPDX-License-Identifier: GPL-3.0-or-later
// A VST plug-in's own editor embedded in its window: Debian's DISTRHO Nekobi, which draws its
// editor with OpenGL in an X11 window of its own.
#include <QApplication>
#include <QMouseEvent>
#include <QTableWidget>
#include <chrono>

#include "PluginEditorFixture.h"
#include "PluginFixtures.h"
#include "editors/plugins/TVSTContraptionForm.h"
#include "library/plugins/VSTHostCallback.h"
#include "library/plugins/VSTSignalProcessor.h"
#include "ui/KDDWSlider.h"

#include "X11Windows.h"

namespace vantrel::test {
namespace {

// A document keeps a value as text, to this many places: what comes back from the file (or
// from the history, which keeps the same text) is the value to this much.
constexpr double kAsWritten = 1e-6;

class VSTEditorWindow : public PluginEditorTest {
protected:
    void SetUp() override {
        PluginEditorTest::SetUp();
        c = add("Nekobi-vst");
        ASSERT_NE(c, nullptr);
        c->showEditor();
        ASSERT_NE(form(), nullptr);
    }

    TVSTContraptionForm* form() const {
        return dynamic_cast<TVSTContraptionForm*>(c->formState().editorWindow());
    }
    VSTSignalProcessor& plugin() const { return dynamic_cast<VSTSignalProcessor&>(c->processor()); }
    QSize askedSize() const {
        VSTABI::Effect& e = plugin().effect();
        VSTABI::EditorRect* rect = nullptr;
        e.dispatcher(&e, VSTABI::effEditGetRect, 0, 0, &rect, 0.0f);
        return rect ? QSize(rect->right - rect->left, rect->bottom - rect->top) : QSize();
    }
    // The plug-in's window inside the panel, once it is there.
    Window pluginWindow() const {
        std::vector<Window> inside;
        x11::waitFor([&] { return !(inside = x11::children(form()->EditorPanel())).empty(); });
        return inside.empty() ? 0 : inside.front();
    }

    // Saves the document, opens the file in a new document and gives parameter k's value
    // there, from the property the file filled and from the plug-in.
    std::pair<double, float> savedAndReopened(int k) {
        TemporaryFolder folder;
        const std::string path = (folder.path() / "nekobi.vtx").string();
        EXPECT_TRUE(doc->WriteFile(path));
        c = nullptr;
        doc.reset();
        doc = VTDocument::Create(nullptr, nullptr);
        bool changed = false;
        EXPECT_TRUE(doc->ReadFile(path, changed));
        c = doc->ContraptionCount() == 1 ? doc->ContraptionAt(0) : nullptr;
        if (c == nullptr) {
            ADD_FAILURE() << "the plug-in is in the file";
            return {};
        }
        doc->ProcessBlock();  // the file's values reach the plug-in at the first block
        VSTABI::Effect& e = plugin().effect();
        return {plugin().parameter(k).value(), e.getParameter(&e, k)};
    }

    VTContraption* c = nullptr;
};

TEST_F(VSTEditorWindow, OpensThePluginsWindowInThePanelAtTheSizeItAskedFor) {
    ASSERT_TRUE(form()->ShowsPluginEditor()) << form()->Note().toStdString();
    const QSize asked = askedSize();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(form()->EditorPanel().size(), asked);
    EXPECT_TRUE(form()->EditorPanel().isVisible());
    EXPECT_GE(form()->clientArea()->width(), asked.width());
    EXPECT_GE(form()->clientArea()->height(), asked.height());
    EXPECT_EQ(x11::size(form()->EditorPanel().winId()), asked);
    const Window window = pluginWindow();
    ASSERT_NE(window, 0u) << "the plug-in's window is a child of the panel";
    EXPECT_EQ(x11::size(window), asked);
    EXPECT_TRUE(form()->SwitchButton().control().Down());
    QTest::qWait(300);  // a few idle calls: the plug-in draws
    saveScreenshot(*form(), "nekobi-vst-editor.png");
}

// Where the cutoff knob of Nekobi's editor is, in its window.
constexpr int kKnobX = 207, kKnobY = 68;

TEST_F(VSTEditorWindow, AKnobTurnedInThePluginsEditorReachesThePropertyTheDocumentAndUndo) {
    ASSERT_TRUE(form()->ShowsPluginEditor());
    const Window window = pluginWindow();
    ASSERT_NE(window, 0u);
    std::vector<double> before;
    for (int i = 0; i < plugin().parameterCount(); ++i)
        before.push_back(plugin().parameter(i).value());
    doc->ClearModified();
    const std::string undoBefore = doc->Edits().History().undoLabel();
    const std::string textBefore = doc->WriteText();

    auto changed = [&] {
        for (int i = 0; i < plugin().parameterCount(); ++i)
            if (plugin().parameter(i).value() != before[static_cast<std::size_t>(i)]) return i;
        return -1;
    };
    for (int turn = 0; turn < 5 && changed() < 0; ++turn) {
        x11::wheel(window, kKnobX, kKnobY, false);
        x11::waitFor([&] { return changed() >= 0; });
    }
    const int moved = changed();
    ASSERT_GE(moved, 0) << "the plug-in automated a parameter";
    VSTABI::Effect& e = plugin().effect();
    const float turned = e.getParameter(&e, moved);
    EXPECT_EQ(plugin().parameter(moved).value(), double(turned))
        << "the value the plug-in holds, whatever its call told";
    form()->IdleTick();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(doc->Edits().History().undoLabel(), undoBefore) << "an undo step of its own";
    EXPECT_FALSE(plugin().parameter(moved).testAndClearChanged())
        << "the plug-in has the value already";
    EXPECT_NE(doc->WriteText(), textBefore) << "the document holds the new value";

    doc->Edits().Undo();
    form()->refreshFromContraption();  // as the main window does after an undo
    EXPECT_EQ(plugin().parameter(moved).value(), before[static_cast<std::size_t>(moved)]);
    EXPECT_FLOAT_EQ(e.getParameter(&e, moved), float(before[static_cast<std::size_t>(moved)]))
        << "undone in the plug-in too";
    doc->Edits().Redo();
    form()->refreshFromContraption();
    const auto [property, held] = savedAndReopened(moved);
    EXPECT_NEAR(property, turned, kAsWritten);
    EXPECT_NEAR(held, turned, kAsWritten) << "the sound made in the editor comes back with the file";
}

// Nekobi's editor tells the host 0.0 for the parameter it moved while it holds the real value
// (as its getParameter says): called the way the plug-in calls, with the plug-in loaded.
TEST_F(VSTEditorWindow, AnAutomationThatTellsZeroKeepsTheValueThePluginHolds) {
    VSTABI::Effect& e = plugin().effect();
    const int k = 2;
    ASSERT_LT(k, plugin().parameterCount());
    const float held = e.getParameter(&e, k) > 0.5f ? 0.25f : 0.75f;
    e.setParameter(&e, k, held);
    ASSERT_NE(e.getParameter(&e, k), 0.0f);
    const float real = e.getParameter(&e, k);  // as the plug-in keeps it
    doc->ClearModified();
    const std::size_t stepsBefore = doc->Edits().History().position();
    VSTHostCallback::dispatch(&e, VSTABI::audioMasterAutomate, k, 0, nullptr, 0.0f);
    EXPECT_EQ(plugin().parameter(k).value(), double(real));
    form()->IdleTick();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->Edits().History().position(), stepsBefore + 1);
    const auto [property, reopened] = savedAndReopened(k);
    EXPECT_NEAR(property, real, kAsWritten);
    EXPECT_NEAR(reopened, real, kAsWritten);
}

// Presses the slider, moves it by `pixels` (up for positive) a few pixels at a time, releases.
void dragSlider(QWidget& slider, int pixels) {
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(p), QPointF(slider.mapToGlobal(p)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    };
    const QPoint from(slider.width() / 2, slider.height() / 2);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    const int steps = 5;
    for (int i = 1; i <= steps; ++i)
        send(QEvent::MouseMove, from - QPoint(0, pixels * i / steps), Qt::NoButton,
             Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from - QPoint(0, pixels), Qt::LeftButton, Qt::NoButton);
}

TEST_F(VSTEditorWindow, TheGenericSliderIsAPropertyEditMarkedUndoneAndSaved) {
    form()->ShowGenericEditor();
    ASSERT_TRUE(form()->Grid().isVisible());
    // The history's clock, stepped by hand: two drags are two steps however quick the test.
    auto now = std::chrono::steady_clock::time_point{};
    doc->Edits().History().setClock([&now] { return now; });
    const int k = 2;
    form()->selectRow(k);
    auto* slider = dynamic_cast<QWidget*>(form()->Slider().Host());
    ASSERT_NE(slider, nullptr);
    VSTABI::Effect& e = plugin().effect();
    const double start = plugin().parameter(k).value();
    const int way = start > 0.5 ? -1 : 1;
    doc->ClearModified();
    const std::size_t stepsBefore = doc->Edits().History().position();

    dragSlider(*slider, way * 30);
    const double first = plugin().parameter(k).value();
    EXPECT_NE(first, start);
    EXPECT_DOUBLE_EQ(form()->Slider().Value(), first);
    EXPECT_FLOAT_EQ(e.getParameter(&e, k), float(first)) << "the plug-in has it at once";
    EXPECT_TRUE(doc->IsModified()) << "the window's title gets its *";
    EXPECT_EQ(doc->Edits().History().position(), stepsBefore + 1) << "one step for the drag";
    now += std::chrono::seconds(5);
    dragSlider(*slider, way * 20);
    const double second = plugin().parameter(k).value();
    EXPECT_NE(second, first);
    EXPECT_EQ(doc->Edits().History().position(), stepsBefore + 2) << "a step for each drag";

    doc->Edits().Undo();
    form()->refreshFromContraption();  // as the main window does after an undo
    EXPECT_NEAR(plugin().parameter(k).value(), first, kAsWritten);
    EXPECT_NEAR(e.getParameter(&e, k), first, kAsWritten) << "undone in the plug-in too";
    EXPECT_DOUBLE_EQ(form()->Slider().Value(), double(e.getParameter(&e, k)));
    doc->Edits().Undo();
    form()->refreshFromContraption();
    EXPECT_NEAR(plugin().parameter(k).value(), start, kAsWritten);
    EXPECT_NEAR(e.getParameter(&e, k), start, kAsWritten);
    doc->Edits().Redo();
    doc->Edits().Redo();
    form()->refreshFromContraption();
    EXPECT_NEAR(plugin().parameter(k).value(), second, kAsWritten);

    const auto [property, held] = savedAndReopened(k);
    EXPECT_NEAR(property, second, kAsWritten);
    EXPECT_NEAR(held, second, kAsWritten);
}

TEST_F(VSTEditorWindow, SwitchesToTheGenericEditorAndBack) {
    ASSERT_TRUE(form()->ShowsPluginEditor());
    const Window first = pluginWindow();
    ASSERT_NE(first, 0u);
    form()->SwitchEditor();
    EXPECT_FALSE(form()->ShowsPluginEditor());
    EXPECT_FALSE(form()->SwitchButton().control().Down());
    EXPECT_TRUE(form()->Grid().isVisible());
    EXPECT_FALSE(form()->EditorPanel().isVisible());
    EXPECT_TRUE(form()->Note().isEmpty());
    EXPECT_EQ(form()->height(), 230);
    EXPECT_GE(form()->width(), form()->GenericWidth()) << "or as wide as the header needs";
    EXPECT_GE(form()->GenericWidth(), TVSTContraptionForm::kGenericWidth);
    EXPECT_TRUE(x11::waitFor([&] { return !x11::exists(first); })) << "the plug-in closed it";

    form()->SwitchEditor();
    EXPECT_TRUE(form()->ShowsPluginEditor());
    EXPECT_FALSE(form()->Grid().isVisible());
    const Window second = pluginWindow();
    ASSERT_NE(second, 0u);
    EXPECT_EQ(x11::size(second), askedSize());
}

TEST_F(VSTEditorWindow, ClosingTheWindowOrDeletingTheContraptionLeavesNoWindow) {
    const Window first = pluginWindow();
    ASSERT_NE(first, 0u);
    c->formState().closeEditor();
    EXPECT_TRUE(x11::waitFor([&] { return !x11::exists(first); }));

    c->showEditor();
    ASSERT_TRUE(form()->ShowsPluginEditor());
    const Window second = pluginWindow();
    ASSERT_NE(second, 0u);
    const std::uint64_t errors = VTX11Display::errorCount();
    doc->Edits().DeleteContraption(c);
    c = nullptr;
    EXPECT_TRUE(x11::waitFor([&] { return !x11::exists(second); }));
    QTest::qWait(100);  // idle ticks after the window went
    EXPECT_EQ(VTX11Display::errorCount(), errors);
}


}  // namespace
}  // namespace vantrel::test
