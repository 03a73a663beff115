// SPDX-License-Identifier: GPL-3.0-or-later
// An LV2 plug-in's own user interface embedded in its window through suil: Debian's DISTRHO
// Nekobi again, as an LV2 plug-in with an X11 UI; Calf's plug-ins have GTK UIs only and keep
// the generic editor.
#include <algorithm>
#include <cstdlib>

#include "PluginEditorFixture.h"
#include "editors/VTPropertyValue.h"
#include "editors/plugins/TLV2ContraptionForm.h"
#include "makers/VTPluginMakers.h"
#include "library/plugins/lv2/LV2SignalProcessor.h"

#include "X11Windows.h"

namespace vantrel::test {
namespace {

const char* kNekobi = "http://distrho.sf.net/plugins/Nekobi";
const char* kCalfReverb = "http://calf.sourceforge.net/plugins/Reverb";

class LV2EditorWindow : public PluginEditorTest {
protected:
    static void SetUpTestSuite() {
        setenv("LV2_PATH", "/usr/lib/lv2", 1);
        registeredLV2Plugins();
    }
    void open(const char* uri) {
        c = add(uri);
        ASSERT_NE(c, nullptr);
        c->showEditor();
        ASSERT_NE(form(), nullptr);
    }
    TLV2ContraptionForm* form() const {
        return dynamic_cast<TLV2ContraptionForm*>(c->formState().editorWindow());
    }
    LV2SignalProcessor& plugin() const { return dynamic_cast<LV2SignalProcessor&>(c->processor()); }

    VTContraption* c = nullptr;
};

TEST_F(LV2EditorWindow, OpensThePluginsUIInThePanelAtItsOwnSize) {
    open(kNekobi);
    ASSERT_TRUE(form()->ShowsPluginEditor()) << form()->Note().toStdString();
    const Window window = form()->PluginWindow();
    ASSERT_NE(window, 0u);
    const std::vector<Window> inside = x11::children(form()->EditorPanel());
    EXPECT_NE(std::find(inside.begin(), inside.end(), window), inside.end())
        << "the UI's window is a child of the panel";
    const QSize size = x11::size(window);
    ASSERT_FALSE(size.isEmpty());
    EXPECT_EQ(form()->EditorPanel().size(), size);
    EXPECT_TRUE(form()->SwitchButton().control().Down());
    QTest::qWait(300);
    saveScreenshot(*form(), "nekobi-lv2-editor.png");
}

TEST_F(LV2EditorWindow, APluginWithoutAnX11UIKeepsTheGenericEditor) {
    open(kCalfReverb);
    EXPECT_FALSE(form()->HasPluginEditor());
    EXPECT_FALSE(form()->ShowsPluginEditor());
    EXPECT_FALSE(form()->SwitchButton().isVisible());
    EXPECT_TRUE(form()->Note().isEmpty());
}

// Where the cutoff knob of Nekobi's UI is, in its window.
constexpr int kKnobX = 207, kKnobY = 68;

class LV2NekobiWindow : public LV2EditorWindow {
protected:
    void SetUp() override {
        LV2EditorWindow::SetUp();
        open(kNekobi);
        ASSERT_TRUE(form()->ShowsPluginEditor()) << form()->Note().toStdString();
        for (int k = 0; k < plugin().parameterCount(); ++k)
            before.push_back(plugin().parameter(k).value());
    }
    // The first parameter that is not what it was at the start; -1 for none.
    int changed() const {
        for (int k = 0; k < plugin().parameterCount(); ++k)
            if (plugin().parameter(k).value() != before[static_cast<std::size_t>(k)]) return k;
        return -1;
    }
    // Turns the knob (a notch at a time, `up` or down) until a parameter changes.
    int turnKnob(bool up) {
        for (int turn = 0; turn < 5 && changed() < 0; ++turn) {
            x11::wheel(form()->PluginWindow(), kKnobX, kKnobY, up);
            x11::waitFor([&] { return changed() >= 0; });
        }
        return changed();
    }

    std::vector<double> before;
};

TEST_F(LV2NekobiWindow, AKnobTurnedInTheUIReachesThePropertyTheDocumentAndUndo) {
    doc->ClearModified();
    const std::string undoBefore = doc->Edits().History().undoLabel();
    const std::string textBefore = doc->WriteText();
    const int moved = turnKnob(false);
    ASSERT_GE(moved, 0) << "the UI wrote a control port";
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(doc->Edits().History().undoLabel(), undoBefore);
    EXPECT_NE(doc->WriteText(), textBefore);
    doc->Edits().Undo();
    EXPECT_EQ(plugin().parameter(moved).value(), before[static_cast<std::size_t>(moved)]);
}

TEST_F(LV2NekobiWindow, TheUIHearsOfValuesSetElsewhere) {
    const int k = turnKnob(false);
    ASSERT_GE(k, 0);
    const double low = plugin().parameterPort(k).minimum;
    const double high = plugin().parameterPort(k).maximum;
    // A preset, a controller or undo puts the parameter at its top; the UI's knob follows, so
    // a notch down from there gives a value near the top, not near where the knob was.
    VTPropertyValue::set(plugin().parameter(k), high);
    form()->propertyChanged(k, true);
    QTest::qWait(100);
    before[static_cast<std::size_t>(k)] = high;
    ASSERT_EQ(turnKnob(false), k);
    EXPECT_GT(plugin().parameter(k).value(), low + 0.7 * (high - low));
}

TEST_F(LV2NekobiWindow, SwitchesToTheGenericControlsAndBack) {
    const Window first = form()->PluginWindow();
    form()->SwitchEditor();
    EXPECT_FALSE(form()->ShowsPluginEditor());
    EXPECT_FALSE(form()->EditorPanel().isVisible());
    EXPECT_TRUE(form()->SliderWidget(0).isVisible());
    EXPECT_TRUE(x11::waitFor([&] { return !x11::exists(first); }));
    form()->SwitchEditor();
    EXPECT_TRUE(form()->ShowsPluginEditor());
    EXPECT_FALSE(form()->SliderWidget(0).isVisible());
    const std::vector<Window> inside = x11::children(form()->EditorPanel());
    EXPECT_NE(std::find(inside.begin(), inside.end(), form()->PluginWindow()), inside.end());
}

TEST_F(LV2NekobiWindow, ClosingTheWindowOrDeletingTheContraptionLeavesNoWindow) {
    const Window first = form()->PluginWindow();
    c->formState().closeEditor();
    EXPECT_TRUE(x11::waitFor([&] { return !x11::exists(first); }));
    c->showEditor();
    ASSERT_TRUE(form()->ShowsPluginEditor());
    const Window second = form()->PluginWindow();
    const std::uint64_t errors = VTX11Display::errorCount();
    doc->Edits().DeleteContraption(c);
    c = nullptr;
    EXPECT_TRUE(x11::waitFor([&] { return !x11::exists(second); }));
    QTest::qWait(100);
    EXPECT_EQ(VTX11Display::errorCount(), errors);
}


}  // namespace
}  // namespace vantrel::test
