// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/shell/VTStartupCommandLine.h"
#include "support/RecordingMessageBox.h"

namespace {

using vantrel::test::TempFolder;

// One row of the table: the arguments, the document expected to be kept, the three start flags and
// the expected error text.
struct Case {
    const char* name;
    std::vector<std::string> args;  // "A" and "B" stand for two documents that exist
    const char* path;               // "A", "B" or nullptr
    bool dacs, adcs, clock;
    const char* error;  // with "A"/"B" replaced by the documents' paths as typed
};

class StartupCommandLine : public ::testing::Test {
protected:
    TempFolder folder;
    // folder is declared before a and b, so it exists when the two documents are written into it.
    std::string a = folder.file("first.vtx", ".vtx 0.6\n");
    std::string b = folder.file("second.vtx", ".vtx 0.6\n");

    // Replaces every "<A>" and "<B>" with the matching document's path; the length from.size() + 2
    // covers the angle brackets, so "\"<B>\"" becomes the quoted path of b.
    std::string expand(const std::string& s) const {
        std::string out = s;
        for (auto [from, to] : {std::pair<std::string, std::string>{"A", a}, {"B", b}}) {
            for (std::size_t at = out.find("<" + from + ">"); at != std::string::npos;
                 at = out.find("<" + from + ">"))
                out.replace(at, from.size() + 2, to);
        }
        return out;
    }
    std::vector<std::string> arguments(const std::vector<std::string>& args) const {
        // The program name comes first as argv[0], so the error numbers count from the first real
        // argument: in {"<A>", "<B>"}, "<B>" is number 2.
        std::vector<std::string> full{"vantrel"};
        for (const auto& s : args) full.push_back(expand(s));
        return full;
    }
};

// Each row states a rule of the parser: switches ignore case and take "/" or "--"; adcs and clock
// are set only together with dacs; a second document or an unknown "--" or "-" option is an error
// that keeps what was read before it; an unknown "/word" counts as a missing path, not as an
// option.
TEST_F(StartupCommandLine, SwitchesDocumentsAndTheFirstBadArgument) {
    const Case cases[] = {
        {"dacs with a document", {"/startdacs", "<A>"}, "A", true, false, false, ""},
        {"clock without dacs starts nothing", {"<A>", "/STARTCLOCK"}, "A", false, false, false, ""},
        {"adcs without dacs", {"/startadcs", "<A>"}, "A", false, false, false, ""},
        {"any case, all three", {"/StartClock", "/sTaRtAdCs", "/STARTDACS", "<A>"}, "A", true, true,
         true, ""},
        {"long switches", {"--startdacs", "--STARTCLOCK", "<A>"}, "A", true, false, true, ""},
        {"switches without a document", {"/startdacs", "/startclock"}, nullptr, true, false, true,
         ""},
        {"second document", {"<A>", "<B>"}, "A", false, false, false,
         "Bad command line parameter number 2: \"<B>\""},
        {"unknown option stops before the document", {"/STARTDACS", "--bogus", "<A>"}, nullptr,
         true, false, false, "Bad command line parameter number 2: \"--bogus\""},
        {"short option", {"<A>", "-x", "/startdacs"}, "A", false, false, false,
         "Bad command line parameter number 2: \"-x\""},
        {"an unknown /word is a path that does not exist", {"/STARTDACS", "/bogus", "<A>"}, "A",
         true, false, false, ""},
        {"a missing document is ignored", {"/nowhere/missing.vtx"}, nullptr, false, false, false,
         ""},
        {"a missing document leaves room for one that exists", {"/nowhere/missing.vtx", "<A>"},
         "A", false, false, false, ""},
        {"a folder is not a document", {"/tmp"}, nullptr, false, false, false, ""},
        {"nothing", {}, nullptr, false, false, false, ""},
    };
    for (const Case& c : cases) {
        // The row's name is attached to every failure inside this iteration.
        SCOPED_TRACE(c.name);
        const auto result = VTStartupCommandLine::parse(arguments(c.args));
        if (c.path) {
            // The parser returns canonical paths, so the expected document is canonicalised before
            // comparing.
            const std::string& expected = std::string(c.path) == "A" ? a : b;
            ASSERT_TRUE(result.request.path.has_value());
            EXPECT_EQ(*result.request.path, std::filesystem::canonical(expected).string());
        } else {
            EXPECT_FALSE(result.request.path.has_value());
        }
        EXPECT_EQ(result.request.startDacs, c.dacs);
        EXPECT_EQ(result.request.startAdcs, c.adcs);
        EXPECT_EQ(result.request.startClock, c.clock);
        // Expected errors are written with "<B>", so they are expanded the same way as the
        // arguments.
        EXPECT_EQ(result.error, expand(c.error));
    }
}

// After "--" nothing is a switch: a document whose name begins with "-" opens, and
// "--startdacs" is a document name (one that does not exist here).
TEST_F(StartupCommandLine, AfterDoubleDashEveryArgumentIsADocument) {
    const std::string dashed = folder.file("-dash.vtx", ".vtx 0.6\n");
    const auto before = std::filesystem::current_path();
    // The document is named relative to the folder, so the working directory moves there for the
    // parse and is restored right after, before any assertion can end the test.
    std::filesystem::current_path(folder.path());
    auto result = VTStartupCommandLine::parse({"vantrel", "/startdacs", "--", "-dash.vtx"});
    std::filesystem::current_path(before);
    EXPECT_TRUE(result.error.empty()) << result.error;
    ASSERT_TRUE(result.request.path.has_value());
    EXPECT_EQ(*result.request.path, std::filesystem::canonical(dashed).string());
    EXPECT_TRUE(result.request.startDacs);
    // After "--", "--startdacs" is only a file name; it does not exist, so it is reported in
    // missingPath and dacs stays off.
    result = VTStartupCommandLine::parse({"vantrel", "--", "--startdacs"});
    EXPECT_FALSE(result.request.startDacs);
    EXPECT_EQ(result.missingPath, "--startdacs");
    // A lone "-" is neither an option nor an error; it is treated as a document that does not
    // exist.
    result = VTStartupCommandLine::parse({"vantrel", "-"});
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(result.missingPath, "-");
}

// The window ignores a document that does not exist, and says so on standard error (no box).
TEST_F(StartupCommandLine, AMissingDocumentIsNamedOnStandardError) {
    // The recorder captures any message box, so an empty list proves no box was shown.
    vantrel::test::RecordingMessageBox box;
    testing::internal::CaptureStderr();
    const auto request = VTStartupCommandLine::parseAndReport({"vantrel", "/nowhere/gone.vtx"});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(request.path.has_value());
    EXPECT_EQ(err, "vantrel: /nowhere/gone.vtx: no such patch; the window opens without it\n");
    EXPECT_TRUE(box.messages.empty());
}

// A path through "sub/.." and a symlink both have to come out as the canonical path of the first
// document.
TEST_F(StartupCommandLine, DocumentPathIsItsCanonicalForm) {
    std::filesystem::create_directory(folder.path() / "sub");
    const std::string roundabout = (folder.path() / "sub" / ".." / "first.vtx").string();
    std::filesystem::create_symlink(a, folder.path() / "link.vtx");
    for (const std::string& typed : {roundabout, (folder.path() / "link.vtx").string()}) {
        const auto result = VTStartupCommandLine::parse({"vantrel", typed});
        ASSERT_TRUE(result.request.path.has_value()) << typed;
        EXPECT_EQ(*result.request.path, std::filesystem::canonical(a).string());
    }
}

TEST_F(StartupCommandLine, ReportShowsOneMessageWithItsCaptionAndKeepsWhatWasRead) {
    vantrel::test::RecordingMessageBox box;
    // Only the first bad argument ("<B>", number 2) is reported, so "-y" after it gives no second
    // message, and the document read before the error is still opened.
    const auto request = VTStartupCommandLine::parseAndReport(arguments({"<A>", "<B>", "-y"}));
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].text, "Bad command line parameter number 2: \"" + b + "\"");
    EXPECT_EQ(box.messages[0].caption, "Vantrel Command Line Error");
    EXPECT_EQ(box.messages[0].buttons, VTMessageButtons::Ok);
    ASSERT_TRUE(request.path.has_value());
    EXPECT_EQ(*request.path, std::filesystem::canonical(a).string());

    box.messages.clear();
    // A valid command line produces no box at all.
    VTStartupCommandLine::parseAndReport(arguments({"/startdacs", "<A>"}));
    EXPECT_TRUE(box.messages.empty());
}

}  // namespace
