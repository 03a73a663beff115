// SPDX-License-Identifier: GPL-3.0-or-later
// Where the document's short sound-file names lead: its folder first, from the moment it is read
// until it is written elsewhere or left for an untitled one; and a write into another folder
// rewrites every name that would lose its file, presets included, without a step to undo.
#include <gtest/gtest.h>

#include <filesystem>

#include "DocumentFixture.h"
#include "params/SGCStringProperty.h"
#include "params/SGPropertyTable.h"
#include "wave/VTSharedSoundFilePaths.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

class SoundFileFolder : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        sharedSoundFilePaths().setSearchPaths({});
        fs::create_directories(file("old/samples"));
        fs::create_directories(file("new"));
        writeWholeFile(file("old/samples/kick.wav"), "not read here");
    }
    SGCStringProperty& fileOf(VTContraption& c, const std::string& name) {
        return static_cast<SGCStringProperty&>(
            c.processor().propertyTable().findProperty(name));
    }
    static std::string folder(const std::string& path) {
        return fs::path(path).lexically_normal().string() + "/";
    }
};

TEST_F(SoundFileFolder, FollowsTheDocumentsFile) {
    EXPECT_EQ(sharedSoundFilePaths().documentFolder(), "") << "untitled";
    dialogs->savePath = file("old/song.vtx");
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(sharedSoundFilePaths().documentFolder(), folder(file("old")));
    EXPECT_TRUE(sharedSoundFilePaths().soundFileExists("samples/kick.wav"));
    ASSERT_TRUE(doc->New());
    EXPECT_EQ(sharedSoundFilePaths().documentFolder(), "");
    EXPECT_FALSE(sharedSoundFilePaths().soundFileExists("samples/kick.wav"));
    ASSERT_TRUE(doc->OpenPath(file("old/song.vtx")));
    EXPECT_EQ(sharedSoundFilePaths().documentFolder(), folder(file("old")));
}

TEST_F(SoundFileFolder, SaveAsElsewhereRewritesParametersAndPresetSlots) {
    dialogs->savePath = file("old/song.vtx");
    ASSERT_TRUE(doc->SaveAs());
    VTContraption* drums = add("Drums");
    ASSERT_NE(drums, nullptr);
    fileOf(*drums, "File_0").setValue("samples/kick.wav");
    fileOf(*drums, "File_1").setValue("samples/gone.wav");
    drums->storePreset(3);
    doc->Edits().TakeBaseline(*drums);
    const std::size_t steps = doc->Edits().History().stepCount();

    dialogs->savePath = file("new/song.vtx");
    ASSERT_TRUE(doc->SaveAs());
    const std::string kick = fs::path(file("old/samples/kick.wav")).lexically_normal().string();
    EXPECT_EQ(std::string(fileOf(*drums, "File_0").text()), kick);
    EXPECT_EQ(std::string(fileOf(*drums, "File_1").text()), "samples/gone.wav") << "not found";
    const std::string text = readWholeFile(file("new/song.vtx"));
    std::size_t count = 0;
    for (std::size_t at = text.find(kick); at != std::string::npos; at = text.find(kick, at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << "the parameter and preset slot 3\n" << text;
    EXPECT_EQ(text.find("\"samples/kick.wav\""), std::string::npos) << text;
    EXPECT_FALSE(doc->IsModified());
    // The rewrite is no edit: the next change recorded holds nothing of it.
    doc->Edits().RecordValues(*drums);
    EXPECT_EQ(doc->Edits().History().stepCount(), steps);

    // Saved back beside its sounds, the names become short again.
    dialogs->savePath = file("old/again.vtx");
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(std::string(fileOf(*drums, "File_0").text()), "samples/kick.wav");
}

}  // namespace
}  // namespace vantrel::test
