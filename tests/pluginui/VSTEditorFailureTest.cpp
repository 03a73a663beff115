// SPDX-License-Identifier: GPL-3.0-or-later
// Plug-in editors that fail leave the generic editor and say why; none ends the program.
#include <QTableWidget>

#include "PluginEditorFixture.h"
#include "PluginFixtures.h"
#include "editors/plugins/TVSTContraptionForm.h"

#include "X11Windows.h"

namespace vantrel::test {
namespace {

// One failing editor per value: the fixture library and maker to load, the opening words the
// form's note must start with, and whether the host is expected to send effEditClose after the
// editor opened.
struct Failure {
    const char* variant;
    const char* note;
    bool closed;  // whether the host closed the editor again
};

// Lets googletest print a parameter by its variant name rather than as raw bytes.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.variant; }

class VSTEditorFailure : public PluginEditorTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(VSTEditorFailure, LeavesTheGenericEditorWithANote) {
    const Failure& f = GetParam();
    FixtureLibrary lib(f.variant);
    ASSERT_TRUE(lib.loaded());
    VTContraption* c = add(f.variant);
    ASSERT_NE(c, nullptr);
    // Taken before showEditor, so only X errors raised while the editor opens can make the
    // EditorXError check pass.
    const std::uint64_t errorsBefore = VTX11Display::errorCount();
    c->showEditor();
    auto* form = dynamic_cast<TVSTContraptionForm*>(c->formState().editorWindow());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->HasPluginEditor());
    EXPECT_FALSE(form->ShowsPluginEditor());
    EXPECT_TRUE(form->Note().startsWith(f.note)) << form->Note().toStdString();
    EXPECT_TRUE(form->Grid().isVisible());
    EXPECT_FALSE(form->EditorPanel().isVisible());
    // The note adds its own row below the generic editor, so the form is taller than the plain
    // generic editor.
    EXPECT_EQ(form->height(), 260) << "the generic editor with the note below";
    EXPECT_GE(form->width(), form->GenericWidth());
    // Only the X error variant got as far as opening, so only there is the editor closed, exactly
    // once; the other two never opened and must not be closed.
    EXPECT_EQ(lib.count(VSTABI::effEditClose), f.closed ? 1 : 0);
    if (std::string(f.variant) == "EditorXError") {
        EXPECT_GT(VTX11Display::errorCount(), errorsBefore) << "recorded, and the program lives";
    }

    // Trying again fails the same way; the window stays usable.
    form->SwitchEditor();
    EXPECT_FALSE(form->ShowsPluginEditor());
    EXPECT_TRUE(form->Note().startsWith(f.note));
    doc->Edits().DeleteContraption(c);
}

// The lambda names each instance after its variant, e.g.
// Editors/VSTEditorFailure.LeavesTheGenericEditorWithANote/EditorXError.
INSTANTIATE_TEST_SUITE_P(
    Editors, VSTEditorFailure,
    ::testing::Values(Failure{"EditorNoRect", "The plug-in gave no size for its editor", false},
                      Failure{"EditorNoOpen", "The plug-in's editor did not open", false},
                      Failure{"EditorXError", "The plug-in's editor failed with an X error", true}),
    [](const auto& info) { return std::string(info.param.variant); });

}  // namespace
}  // namespace vantrel::test
