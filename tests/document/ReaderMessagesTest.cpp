// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "document/VTDocumentMessages.h"

namespace vantrel::test {
namespace {

using ReaderMessages = DocumentTest;
namespace M = VTDocumentMessages;

// The label names the case in SCOPED_TRACE, the text is fed to the reader, and message and caption
// are the expected box texts.
struct HeaderCase {
    const char* label;
    std::string text;
    const char* message;
    const char* caption;
};

// Version 0.6 is read, 0.4 is refused as no document, and 0.7 or 12 as a newer version. Each
// refusal shows one Ok box without an icon and keeps the TestGen_1 and the tempo of 99 set before
// it.
TEST_F(ReaderMessages, RefusedHeadersShowTheirMessageAndKeepThePatch) {
    const std::vector<HeaderCase> cases = {
        {"empty file", "", M::kNotADocument, M::kReadErrorCaption},
        {"other word", "hello 0.6\nend\n", M::kNotADocument, M::kReadErrorCaption},
        {"word case", ".VTX 0.6\nend\n", M::kNotADocument, M::kReadErrorCaption},
        {"word without space", ".vtx\nend\n", M::kNotADocument, M::kReadErrorCaption},
        {"older version", ".vtx 0.4\ntempo:\n\t120\nend\n", M::kNotADocument, M::kReadErrorCaption},
        {"binary", std::string("\x00\x01\xff\xfe", 4), M::kNotADocument, M::kReadErrorCaption},
        {"newer version", ".vtx 0.7\nend\n", M::kNewerVersion, M::kReadErrorCaption},
        {"much newer", ".vtx 12\nend\n", M::kNewerVersion, M::kReadErrorCaption},
    };
    add("TestGen");
    doc->SetTempo(99.0);
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.label);
        box.messages.clear();
        // changed starts true so the test can tell that the reader set it to false.
        bool changed = true;
        EXPECT_FALSE(readText(c.text, &changed));
        EXPECT_FALSE(changed);
        ASSERT_EQ(box.messages.size(), 1u);
        EXPECT_EQ(box.messages[0].text, c.message);
        EXPECT_EQ(box.messages[0].caption, c.caption);
        EXPECT_EQ(box.messages[0].buttons, VTMessageButtons::Ok);
        EXPECT_EQ(box.messages[0].icon, VTMessageIcon::None);
        EXPECT_EQ(names(), std::vector<std::string>{"TestGen_1"});
        EXPECT_NEAR(doc->Tempo(), 99.0, 1e-9);
    }
}

TEST_F(ReaderMessages, AcceptedHeaderSpellings) {
    // The version is compared as a number, so 0.60 and 6e-1 pass as 0.6. Words after it, a
    // trailing carriage return and bytes before the word are passed over.
    for (const char* header : {".vtx 0.6", ".vtx 0.60", ".vtx 6e-1", ".vtx 0.6 trailing words",
                               ".vtx 0.6\r", "\xEF\xBB\xBF.vtx 0.6"}) {
        SCOPED_TRACE(header);
        box.messages.clear();
        EXPECT_TRUE(readText(std::string(header) + "\nend\n"));
        EXPECT_TRUE(box.messages.empty());
    }
}

TEST_F(ReaderMessages, AFileThatCannotBeOpened) {
    add("TestGen");
    // A missing file and a directory give the same open message, and the contraption read before
    // stays.
    for (const std::string& path : {file("missing.vtx"), dir.string()}) {
        SCOPED_TRACE(path);
        box.messages.clear();
        bool changed = true;
        EXPECT_FALSE(doc->ReadFile(path, changed));
        EXPECT_FALSE(changed);
        ASSERT_EQ(box.messages.size(), 1u);
        EXPECT_EQ(box.messages[0].text, "An error occurred while opening the document.\n");
        EXPECT_EQ(box.messages[0].caption, "Vantrel");
        EXPECT_EQ(box.messages[0].buttons, VTMessageButtons::Ok);
        EXPECT_EQ(doc->ContraptionCount(), 1);
    }
}

TEST_F(ReaderMessages, AFileThatCannotBeSaved) {
    add("TestGen");
    std::filesystem::create_directory(dir / "taken.vtx");
    writeWholeFile(dir / "taken.vtx" / "inside", "x");
    // The three failures are a missing parent directory, a path taken by a non-empty directory,
    // and an empty path.
    for (const std::string& path : {file("no/such/dir/p.vtx"), file("taken.vtx"), std::string()}) {
        SCOPED_TRACE(path);
        box.messages.clear();
        EXPECT_FALSE(doc->WriteFile(path));
        ASSERT_EQ(box.messages.size(), 1u);
        EXPECT_EQ(box.messages[0].text, "An error occurred while saving the document.\n");
        EXPECT_EQ(box.messages[0].caption, "Vantrel");
        EXPECT_EQ(box.messages[0].buttons, VTMessageButtons::Ok);
        EXPECT_EQ(box.messages[0].icon, VTMessageIcon::None);
    }
    // Nothing is left behind in the directory that was written to.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        left.push_back(entry.path().filename().string());
    // Only the directory made above is found, so a failed save leaves no partial file beside it.
    EXPECT_EQ(left, std::vector<std::string>{"taken.vtx"});
}

// The text stops before "end", so reading fails. changed is still true because TestGen_1 and the
// tempo of 140 were read before the text ran out.
TEST_F(ReaderMessages, ADocumentCutOffBeforeEndKeepsWhatWasRead) {
    bool changed = false;
    EXPECT_FALSE(
        readText(".vtx 0.6\ntempo:\n\t140\ncontraptions:\n"
                 "\tTestGen\tTestGen_1\t{ 0, 440, 1 }\t{ }{ }{ 0 0 F Z Z 0 0 Z Z Z Z  }\t\n",
                 &changed));
    EXPECT_TRUE(changed);
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].text, "An error occurred while opening the document.\n");
    EXPECT_EQ(names(), std::vector<std::string>{"TestGen_1"});
    EXPECT_NEAR(doc->Tempo(), 140.0, 1e-9);
}

}  // namespace
}  // namespace vantrel::test
