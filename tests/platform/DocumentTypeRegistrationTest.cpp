// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/VTDocumentTypeRegistration.h"

#include "platform/VTDesktopFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so the find() checks then fail instead of
// throwing.
std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each process gets its own data directory, named with its pid. It is wiped before each test, so
// an earlier run's leftovers cannot make files look already written, and wiped again after each
// test.
class DocumentTypeRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("vantrel-xdg-data-" + std::to_string(::getpid()));
        fs::remove_all(data);
    }
    void TearDown() override { fs::remove_all(data); }
    fs::path data;
};

TEST_F(DocumentTypeRegistration, WritesTheMimePackageTheIconAndTheDesktopEntry) {
    // The second argument is the root of an XDG data folder. mime/packages, icons/hicolor and
    // applications are all written under it.
    ASSERT_TRUE(VTDocumentTypeRegistration::registerDocumentType("/opt/vantrel/vantrel", data));
    const std::string package = readAll(data / "mime/packages/vantrel.xml");
    EXPECT_NE(package.find("<glob pattern=\"*.vtx\"/>"), std::string::npos);
    EXPECT_NE(package.find("<comment>Vantrel Document</comment>"), std::string::npos);
    EXPECT_TRUE(
        fs::exists(data / "icons/hicolor/scalable/mimetypes/application-x-vantrel-document.svg"));
    const std::string entry = readAll(data / "applications/org.harlowfen.Vantrel.desktop");
    EXPECT_NE(entry.find("Exec=\"/opt/vantrel/vantrel\" %f\n"), std::string::npos);
    EXPECT_NE(entry.find("MimeType=application/x-vantrel-document;\n"), std::string::npos);
    EXPECT_NE(entry.find("Icon=vantrel\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(data / "icons/hicolor/scalable/apps/vantrel.svg"));
    // The same entry as the installed one but for the program's path.
    std::string installed = VTDesktopFiles::kDesktopEntry;
    // 15 is the length of "Exec=vantrel %f". The written entry must differ from the installed one
    // only in that quoted path.
    installed.replace(installed.find("Exec=vantrel %f"), 15, "Exec=\"/opt/vantrel/vantrel\" %f");
    EXPECT_EQ(entry, installed);
    EXPECT_EQ(package, VTDesktopFiles::kMimePackage);
    // The desktop's own tool, where installed, has taken the package into the database.
    if (fs::exists("/usr/bin/update-mime-database")) {
        EXPECT_NE(readAll(data / "mime/globs2").find("application/x-vantrel-document:*.vtx"),
                  std::string::npos);
    }
}

TEST_F(DocumentTypeRegistration, AnUnchangedRegistrationIsNotWrittenAgainAndAMovedProgramIs) {
    ASSERT_TRUE(VTDocumentTypeRegistration::registerDocumentType("/a/vantrel", data));
    const fs::path package = data / "mime/packages/vantrel.xml";
    const auto before = fs::last_write_time(package);
    // Setting the time back an hour makes any rewrite visible, even within the filesystem's
    // timestamp resolution. The second call's package is the same, so it must be left alone, while
    // the desktop entry with the new path must be rewritten.
    fs::last_write_time(package, before - std::chrono::hours(1));
    ASSERT_TRUE(VTDocumentTypeRegistration::registerDocumentType("/b/vantrel", data));
    EXPECT_EQ(fs::last_write_time(package), before - std::chrono::hours(1));
    EXPECT_NE(readAll(data / "applications/org.harlowfen.Vantrel.desktop").find("Exec=\"/b/vantrel\""),
              std::string::npos);
}

// A script named like the desktop tool is put first on PATH. It appends its first argument to a
// log, so the log shows how many times the tool was run and on which folder.
TEST_F(DocumentTypeRegistration, TheDesktopsProgramCacheIsUpdatedWhenTheEntryChanges) {
    // A stand-in for the desktop's tool, first on the search path, noting each run.
    const fs::path tools = data / "tools";
    fs::create_directories(tools);
    const fs::path log = data / "runs.txt";
    const fs::path tool = tools / "update-desktop-database";
    std::ofstream(tool) << "#!/bin/sh\necho \"$1\" >> '" << log.string() << "'\n";
    // owner_all includes the execute bit, which the script needs before the search path can run
    // it.
    fs::permissions(tool, fs::perms::owner_all);
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (tools.string() + ":" + oldPath).c_str(), 1);
    ASSERT_TRUE(VTDocumentTypeRegistration::registerDocumentType("/a/vantrel", data));
    ASSERT_TRUE(VTDocumentTypeRegistration::registerDocumentType("/a/vantrel", data));
    ASSERT_TRUE(VTDocumentTypeRegistration::registerDocumentType("/b/vantrel", data));
    setenv("PATH", oldPath.c_str(), 1);
    const std::string dir = (data / "applications").string();
    // The first call writes the entry and the second writes nothing, so only these two produce a
    // log line: the first, and the third, whose Exec path changes. Each logged line is the
    // applications folder.
    EXPECT_EQ(readAll(log), dir + "\n" + dir + "\n") << "once for each new entry, not for the same";
}

// A vantrel.desktop like the program's own (named Vantrel and declaring the document type) is
// removed. One with other contents is left in place.
TEST_F(DocumentTypeRegistration, TheEntryOfTheShortNameIsReplacedButAStrangersIsKept) {
    const fs::path old = data / "applications/vantrel.desktop";
    fs::create_directories(old.parent_path());
    std::ofstream(old) << "[Desktop Entry]\nName=Vantrel\nMimeType=application/x-vantrel-document;\n";
    ASSERT_TRUE(VTDocumentTypeRegistration::registerDocumentType("/a/vantrel", data));
    EXPECT_FALSE(fs::exists(old));
    std::ofstream(old) << "[Desktop Entry]\nName=Someone else's vantrel\n";
    ASSERT_TRUE(VTDocumentTypeRegistration::registerDocumentType("/b/vantrel", data));
    EXPECT_TRUE(fs::exists(old));
}

// An installation whose share/ holds the entry and the type, and which the desktop reads,
// needs no copies in the user's folder; a build tree, an incomplete installation or one in a
// folder the desktop does not read still does.
TEST_F(DocumentTypeRegistration, InstalledSystemWideOnlyWhereTheDesktopLooks) {
    // installedSystemWide expects the program at <prefix>/bin. It is true only when <prefix>/share
    // holds both the desktop entry and the MIME package, and that share folder appears in the
    // colon-separated list. Matching normalizes paths, so "share/" and "share/../share" both
    // count, and an empty program path never counts.
    const fs::path prefix = data / "prefix";
    const std::string program = (prefix / "bin/vantrel").string();
    const std::string share = (prefix / "share").string();
    fs::create_directories(prefix / "bin");
    EXPECT_FALSE(VTDocumentTypeRegistration::installedSystemWide(program, share.c_str()));
    fs::create_directories(prefix / "share/applications");
    std::ofstream(prefix / "share/applications/org.harlowfen.Vantrel.desktop") << "x";
    EXPECT_FALSE(VTDocumentTypeRegistration::installedSystemWide(program, share.c_str()))
        << "no document type";
    fs::create_directories(prefix / "share/mime/packages");
    std::ofstream(prefix / "share/mime/packages/vantrel.xml") << "x";
    struct Case {
        std::string dirs;
        bool installed;
    } cases[] = {
        {share, true},
        {"/usr/share:" + share + "/", true},
        {"/usr/local/share/:/usr/share/", false},
        {"relative:" + (prefix / "share/../share").string(), true},
        {(prefix / "other").string(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VTDocumentTypeRegistration::installedSystemWide(program, c.dirs.c_str()),
                  c.installed)
            << c.dirs;
    EXPECT_FALSE(VTDocumentTypeRegistration::installedSystemWide("", share.c_str()));
}

// A plain file stands where the data folder should be, so every write fails and the call must
// return false. An empty program path also fails, even with a writable folder.
TEST_F(DocumentTypeRegistration, FailuresAreQuiet) {
    // A plain file where the data directory should be: nothing can be written, nothing throws.
    fs::create_directories(data.parent_path());
    std::ofstream(data) << "not a directory";
    EXPECT_FALSE(VTDocumentTypeRegistration::registerDocumentType("/a/vantrel", data));
    EXPECT_FALSE(VTDocumentTypeRegistration::registerDocumentType("", "/tmp"));
    fs::remove(data);
}

// The path is wrapped in double quotes and % is doubled. Inside the quotes, $ gets a backslash and
// a backslash is doubled, and then every backslash is doubled again for the entry's string
// escaping. So one backslash in a path becomes four, and $ gets two in front of it.
TEST(DocumentTypeExecLine, QuotesWhatADesktopEntryWouldOtherwiseTakeApart) {
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/vantrel", "\"/usr/bin/vantrel\""},
        {"/home/me/My Programs/vantrel", "\"/home/me/My Programs/vantrel\""},
        {"/odd/100%/vantrel", "\"/odd/100%%/vantrel\""},
        {"/odd/$HOME/vantrel", "\"/odd/\\\\$HOME/vantrel\""},
        {"/odd/back\\slash", "\"/odd/back\\\\\\\\slash\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VTDocumentTypeRegistration::execLine(c.path), c.exec) << c.path;
}

}  // namespace
