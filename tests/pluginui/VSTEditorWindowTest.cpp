// A VST plug-in's own editor embedded in its window: Debian's DISTRHO Nekobi, which draws its
// editor with OpenGL in an X11 window of its own.
#include <QTableWidget>

#include "PluginEditorFixture.h"
#include "editors/plugins/TVSTContraptionForm.h"
#include "library/plugins/VSTSignalProcessor.h"

#include "X11Windows.h"

namespace vantrel::test {
namespace {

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
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(doc->Edits().History().undoLabel(), undoBefore) << "an undo step of its own";
    EXPECT_FALSE(plugin().parameter(moved).testAndClearChanged())
        << "the plug-in has the value already";
    EXPECT_NE(doc->WriteText(), textBefore) << "the document holds the new value";

    doc->Edits().Undo();
    form()->refreshFromContraption();  // as the main window does after an undo
    EXPECT_EQ(plugin().parameter(moved).value(), before[static_cast<std::size_t>(moved)]);
    VSTABI::Effect& e = plugin().effect();
    EXPECT_FLOAT_EQ(e.getParameter(&e, moved), float(before[static_cast<std::size_t>(moved)]))
        << "undone in the plug-in too";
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
    EXPECT_EQ(form()->size(), QSize(250, 230));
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
