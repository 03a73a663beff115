// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/VTMessageBox.h"

#include <gtest/gtest.h>

#include "support/RecordingMessageBox.h"

// Without a box the command line must never be taken as agreeing to destroy or overwrite.
TEST(VTMessageBox, WithoutABoxMessagesGoToStandardErrorAndQuestionsAreDeclined) {
    // With no box installed, show prints each message as "title: text" on standard error. Going by
    // the expected output, a text that already ends in a newline gets no second one, and a
    // carriage return comes out as a newline. Each question gets the declining answer of its
    // buttons: No for YesNo and Cancel for YesNoCancel.
    VTMessageBox::setCurrent(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(VTMessageBox::show("An error occurred.\n", "Vantrel"), VTMessageAnswer::Ok);
    EXPECT_EQ(VTMessageBox::show("Save?", "Vantrel", VTMessageButtons::YesNo), VTMessageAnswer::No);
    EXPECT_EQ(VTMessageBox::show("There is not\rroom.", "Full", VTMessageButtons::YesNoCancel),
              VTMessageAnswer::Cancel);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Vantrel: An error occurred.\nVantrel: Save?\nFull: There is not\nroom.\n");
}

// The test relies on show reaching the recording box: the queued Yes is what comes back, and the
// record keeps the text unchanged, trailing newline included, unlike the standard-error fallback.
TEST(VTMessageBox, AnInstalledBoxSeesTheExactTextAndAnswers) {
    vantrel::test::RecordingMessageBox box;
    box.answers.push_back(VTMessageAnswer::Yes);
    EXPECT_EQ(VTMessageBox::show("Sure?\n", "Vantrel", VTMessageButtons::YesNo,
                                 VTMessageIcon::Warning),
              VTMessageAnswer::Yes);
    // ASSERT stops the test before messages[0] is indexed if nothing was recorded.
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].text, "Sure?\n");
    EXPECT_EQ(box.messages[0].icon, VTMessageIcon::Warning);
}
