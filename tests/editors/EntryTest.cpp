// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's part of a contraption entry: whether the window is open, and where it is, read
// back into a new contraption.
#include <sstream>

#include "EditorFixture.h"

namespace vantrel::test {
namespace {

class EditorEntry : public EditorTest {
protected:
    // The entry as the document writes it, and a contraption read from it.
    std::string entryOf(VTContraption& c) {
        std::ostringstream out;
        c.writeEntry(out);
        return out.str();
    }
    std::unique_ptr<VTContraption> readBack(const std::string& entry) {
        std::istringstream in(entry);
        std::string maker, name;
        in >> maker >> name;
        auto c = VTContraptionFactory::instance().createContraption(maker, "");
        if (c) c->readEntry(in);
        EXPECT_FALSE(in.fail());
        return c;
    }
    static std::string formBlock(const std::string& entry) {
        const auto at = entry.rfind("{ ");
        return at == std::string::npos ? std::string() : entry.substr(at);
    }
};

TEST_F(EditorEntry, AnOpenWindowIsWrittenWithItsPlaceAndReopensThere) {
    VTContraption* c = preview->addEditor("TestGen", 10, 10);
    viewSize(200, 150);
    TContraptionForm& form = formOf(*c);
    form.setContentBounds(QRect(120, 230, form.width(), form.height()));
    pane().setScrollOffset({40, 90});
    ASSERT_EQ(pane().scrollOffset(), QPoint(40, 90));
    c->setNodePosition(40, 60);
    const std::string entry = entryOf(*c);
    EXPECT_EQ(formBlock(entry), "{ 40 60 T Z Z 230 120 Z Z Z Z  }\t");

    pane().setScrollOffset({0, 0});
    // Alone in the pane: a window never opens over another's header.
    c->formState().closeEditor();
    auto copy = readBack(entry);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->formState().hasEditorWindow());
    EXPECT_EQ(formOf(*copy).contentLeft(), 120);
    EXPECT_EQ(formOf(*copy).contentTop(), 230);
    EXPECT_EQ(copy->nodePosition(), std::make_pair(40, 60));
    EXPECT_EQ(formBlock(entryOf(*copy)), "{ 40 60 T Z Z 230 120 Z Z Z Z  }\t");
}

TEST_F(EditorEntry, AClosedWindowIsWrittenWithItsLastPlaceAndStaysClosed) {
    VTContraption* c = preview->addEditor("TestGen", 70, 50);
    c->formState().closeEditor();
    const std::string entry = entryOf(*c);
    EXPECT_EQ(formBlock(entry), "{ 0 0 F Z Z 50 70 Z Z Z Z  }\t");

    auto copy = readBack(entry);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->formState().hasEditorWindow());
    EXPECT_EQ(copy->formState().editorLeft(), 70);
    EXPECT_EQ(copy->formState().editorTop(), 50);
    copy->showEditor();
    ASSERT_TRUE(copy->formState().hasEditorWindow());
    EXPECT_EQ(formOf(*copy).contentLeft(), 70);
    EXPECT_EQ(formOf(*copy).contentTop(), 50);
}

// A document may keep numbers no screen has, written by hand or by another program: the window
// opens where the user sees it, and no arithmetic on the numbers overflows on the way.
TEST_F(EditorEntry, AWindowKeptFarBeyondAnyScreenOpensInView) {
    const std::string entry = entryOf(*preview->addEditor("TestGen", 10, 10));
    const std::string block = formBlock(entry);
    ASSERT_FALSE(block.empty());
    const std::string head = entry.substr(0, entry.size() - block.size());
    const char* places[] = {
        "2147483647 2147483647",   // top, left as the entry writes them
        "-2147483648 -2147483648",
        "2147483647 -2147483648",
        "-2147483648 2147483647",
        "-2147483647 2147483646",
    };
    // Content to scroll over: a window dragged further out.
    TContraptionForm& far = formOf(*preview->addEditor("TestGen", 10, 10));
    far.setContentBounds(QRect(900, 800, far.width(), far.height()));
    viewSize(300, 200);
    for (const QPoint scroll : {QPoint(0, 0), QPoint(150, 120)}) {
        pane().setScrollOffset(scroll);
        ASSERT_EQ(pane().scrollOffset(), scroll);
        const QRect view(pane().scrollOffset(), pane().viewport()->size());
        for (const char* place : places) {
            auto copy = readBack(head + "{ 0 0 T Z Z " + place + " Z Z Z Z  }\t");
            ASSERT_TRUE(copy);
            ASSERT_TRUE(copy->formState().hasEditorWindow()) << place;
            const QRect at = formOf(*copy).geometry();
            EXPECT_TRUE(view.contains(at.topLeft())) << place << " at " << at.x() << ", " << at.y();
            if (at.width() <= view.width()) {
                EXPECT_LE(at.right(), view.right()) << place;
            }
            if (at.height() <= view.height()) {
                EXPECT_LE(at.bottom(), view.bottom()) << place;
            }
            // Written back where it is now.
            EXPECT_EQ(formBlock(entryOf(*copy)), "{ 0 0 T Z Z " + std::to_string(at.y()) + " " +
                                                     std::to_string(at.x()) + " Z Z Z Z  }\t");
        }
    }
}

}  // namespace
}  // namespace vantrel::test
