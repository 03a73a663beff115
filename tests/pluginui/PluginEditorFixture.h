// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"
#include "document/VTDocument.h"
#include "document/VTPatchEdits.h"
#include "editors/VTEditorPreview.h"
#include "support/RecordingMessageBox.h"

namespace vantrel::test {

// A document and a properties pane on the virtual display; contraptions are added through the
// document, as the New menu adds them.
class PluginEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = VTDocument::Create(nullptr, nullptr);
        ASSERT_NE(doc, nullptr);
        preview = std::make_unique<VTEditorPreview>();
        preview->resize(900, 600);
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    }
    void TearDown() override {
        doc.reset();
        preview.reset();
    }

    VTContraption* add(const std::string& makerName) {
        VTContraptionMaker* maker = VTContraptionFactory::instance().findMaker(makerName);
        EXPECT_NE(maker, nullptr) << makerName;
        return maker ? doc->Edits().AddContraption(maker->index()) : nullptr;
    }

    // A picture of a window as the screen shows it, plug-in windows included, kept beside the
    // build for people to look at.
    static void saveScreenshot(const QWidget& w, const std::string& name) {
        const QPixmap picture = w.screen()->grabWindow(w.winId());
        EXPECT_TRUE(picture.save(QString::fromStdString(std::string(VANTREL_SCREENSHOT_DIR) +
                                                        "/" + name)));
    }

    RecordingMessageBox box;
    std::unique_ptr<VTEditorPreview> preview;
    std::unique_ptr<VTDocument> doc;
};

}  // namespace vantrel::test
