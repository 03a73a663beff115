// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>

#include "PluginFixtures.h"
#include "contraptions/VTContraptionFactory.h"
#include "document/KDMessageDocumentDialogs.h"
#include "document/VTDocAppData.h"
#include "document/VTDocument.h"
#include "support/LockProbe.h"
#include "support/RecordingMessageBox.h"

using namespace vantrel::test;

namespace {

// Records, with each message, whether the context lock was held while it waited for the user.
class LockNotingMessageBox : public RecordingMessageBox {
public:
    explicit LockNotingMessageBox(SGMutex& mutex) : mutex_(mutex) {}
    VTMessageAnswer ask(const std::string& text, const std::string& caption,
                        VTMessageButtons buttons, VTMessageIcon icon) override {
        if (heldByAnyone(mutex_)) ++underLock;
        return RecordingMessageBox::ask(text, caption, buttons, icon);
    }
    int underLock = 0;

private:
    SGMutex& mutex_;
};

}  // namespace

// A plug-in that fails to load says so in a message box; the sound must not stop while the
// message waits for an answer.
TEST(VSTDocumentLock, AFailedPluginsMessagesWaitWithoutTheContextLock) {
    FixtureLibrary lib("BadMagic");
    auto doc = VTDocument::Create(std::make_unique<VTDocAppData>(),
                                  std::make_unique<KDMessageDocumentDialogs>());
    ASSERT_NE(doc, nullptr);
    LockNotingMessageBox box(doc->Context().mutex());
    // Makers live as long as the factory lists them.
    static VSTContraptionMaker maker("LockBadMagic", fixturePath("BadMagic"));
    static const int index = VTContraptionFactory::instance().registerMaker(maker);
    EXPECT_EQ(doc->AddContraption(index), nullptr);
    EXPECT_EQ(box.messages.size(), 2u);
    EXPECT_EQ(box.underLock, 0);
}
