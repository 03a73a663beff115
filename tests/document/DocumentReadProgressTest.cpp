// SPDX-License-Identifier: GPL-3.0-or-later
// A long read tells its progress how far it has come, and stops when told: the document is then
// what it was before the read. Read to the end, it is what a read without progress gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "document/VTDocumentReadProgress.h"
#include "wave/VTSharedSoundFilePaths.h"

namespace vantrel::test {
namespace {

class RecordingProgress : public VTDocumentReadProgress {
public:
    bool Continue(std::uint64_t done, std::uint64_t total) override {
        steps.push_back(done);
        this->total = total;
        return stopAt == 0 || steps.size() < stopAt;
    }
    std::vector<std::uint64_t> steps;
    std::uint64_t total = 0;
    std::size_t stopAt = 0;  // the step that says stop; 0 for none
};

class DocumentReadProgress : public DocumentTest {
protected:
    // 3,000 generators wired in a chain into the main output, each with its own level.
    static std::string largeText() {
        std::string text = ".vtx 0.6\ntempo:\n\t97\ncontraptions:\n";
        const std::string presets = "{ {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, "
                                    "{  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, "
                                    "{  }, {  } }";
        text += "\tSoundOut\tSoundOut\t{ \"\", 0, 0, 0, 300 }\t" + presets +
                "{ }{ 40 40 F Z Z 0 0 Z Z Z Z  }\t\n";
        constexpr int kGenerators = 3000;
        for (int k = 1; k <= kGenerators; ++k)
            text += "\tTestGen\tTestGen_" + std::to_string(k) + "\t{ 0." +
                    std::to_string(k % 10) + ", 441, 1 }\t" + presets +
                    "{ }{ 40 40 F Z Z 0 0 Z Z Z Z  }\t\n";
        text += "connections:\n";
        for (int k = 1; k <= kGenerators; ++k)
            text += "\tTestGen_" + std::to_string(k) + "\t0\tSoundOut\t" +
                    std::to_string(k % 2) + "\n";
        return text + "controllers:\nend\n";
    }
};

TEST_F(DocumentReadProgress, AStoppedReadLeavesTheDocumentAsItWasAndAWholeOneAsWithout) {
    const std::string large = file("large.vtx");
    writeWholeFile(large, largeText());
    // What the large document reads as without a progress.
    ASSERT_TRUE(doc->OpenPath(large));
    const std::string readWithout = doc->WriteText();
    ASSERT_EQ(doc->ContraptionCount(), 3001);

    // The document before: a rich patch, saved and read back, so titled and not modified.
    doc->New();
    buildRichPatch(*doc);
    const std::string old = file("old.vtx");
    ASSERT_TRUE(doc->WriteFile(old));
    doc->ClearModified();
    ASSERT_TRUE(doc->OpenPath(old));
    const std::string before = doc->WriteText();
    const std::vector<std::string> namesBefore = names();
    const std::size_t listedBefore = doc->Context().updateList().size();
    const std::string folderBefore = sharedSoundFilePaths().documentFolder();
    ASSERT_FALSE(doc->IsModified());

    RecordingProgress progress;
    progress.stopAt = 5;
    doc->SetReadProgress(&progress);
    EXPECT_FALSE(doc->OpenPath(large)) << "nothing changed";
    EXPECT_TRUE(doc->ReadCancelled());
    ASSERT_EQ(progress.steps.size(), 5u);
    EXPECT_GT(progress.steps.back(), 0u);
    EXPECT_LT(progress.steps.back(), progress.total) << "stopped midway";
    EXPECT_EQ(doc->WriteText(), before);
    EXPECT_EQ(names(), namesBefore);
    EXPECT_EQ(doc->Context().updateList().size(), listedBefore);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPath(), old);
    EXPECT_EQ(sharedSoundFilePaths().documentFolder(), folderBefore);
    EXPECT_TRUE(box.messages.empty()) << "a stop the user asked for needs no message";

    progress = RecordingProgress();
    ASSERT_TRUE(doc->OpenPath(large));
    EXPECT_FALSE(doc->ReadCancelled());
    EXPECT_EQ(doc->WriteText(), readWithout);
    EXPECT_EQ(doc->GetPath(), large);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_GT(progress.steps.size(), 40u) << "every 64 of 6,000 entries";
    EXPECT_EQ(progress.total, std::filesystem::file_size(large));
    for (std::size_t i = 1; i < progress.steps.size(); ++i)
        EXPECT_GT(progress.steps[i], progress.steps[i - 1]) << i;
    EXPECT_LE(progress.steps.back(), progress.total);
    doc->SetReadProgress(nullptr);
}

}  // namespace
}  // namespace vantrel::test
