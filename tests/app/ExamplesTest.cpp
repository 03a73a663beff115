// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "app/cli/VTRenderCommand.h"
#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"
#include "document/KDMessageDocumentDialogs.h"
#include "document/VTDocAppData.h"
#include "document/VTDocument.h"
#include "makers/VTMakerTable.h"
#include "support/RecordingMessageBox.h"

namespace {

namespace fs = std::filesystem;

// Between them the examples hold a contraption of every kind of the program's own table (plug-in
// kinds depend on what the machine has installed), and every one reads back without a message.
TEST(Examples, UseEveryKindOfContraption) {
    // Any message raised while the examples load, or while the document is reset, is recorded here
    // and checked at the end.
    vantrel::test::RecordingMessageBox messages;
    // The makers are registered before the factory is read; otherwise the list of kinds would come
    // out short.
    registerAllMakers();
    const VTContraptionFactory& factory = VTContraptionFactory::instance();
    std::vector<std::string> kinds;
    for (int m = 0; m < factory.makerCount(); ++m) kinds.push_back(factory.maker(m).name());
    VTRenderCommand::prepareProgram(std::string(VANTREL_EXAMPLES_DIR) + "/groove.vtx");
    auto document = VTDocument::Create(std::make_unique<VTDocAppData>(),
                                       std::make_unique<KDMessageDocumentDialogs>());
    ASSERT_NE(document, nullptr);
    std::set<std::string> used;
    // Only .vtx files are read, each in turn into the one document, and every one must hold at
    // least two contraptions.
    for (const auto& entry : fs::directory_iterator(VANTREL_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".vtx") continue;
        SCOPED_TRACE(entry.path().filename().string());
        bool changed = false;
        ASSERT_TRUE(document->ReadFile(entry.path().string(), changed));
        EXPECT_GE(document->ContraptionCount(), 2);
        for (int i = 0; i < document->ContraptionCount(); ++i)
            used.insert(document->ContraptionAt(i)->makerName());
    }
    // Reset runs before the message check, so anything raised while tearing the last example down
    // also counts as a failure.
    document->Reset();
    EXPECT_TRUE(messages.messages.empty());
    // This keeps a nearly empty table from letting the loop below pass with almost nothing to
    // check.
    ASSERT_GT(kinds.size(), 40u);
    for (const std::string& kind : kinds)
        EXPECT_TRUE(used.count(kind)) << kind << " is in no example";
}

}  // namespace
