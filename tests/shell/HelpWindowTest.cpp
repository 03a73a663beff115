// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>
#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "ShellFixture.h"
#include "app/shell/VTHelpTopics.h"
#include "app/shell/VTHelpWindow.h"
#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"

namespace {

// The help folder's path, fixed at build time.
const std::string kHelp = VANTREL_HELP_DIR;

// Builds the set of topics the program can open. A maker whose helpContext is 0 has no help, so it
// is not checked. The three fixed topics must also be in the set.
TEST(HelpPages, EveryTopicTheProgramCanOpenHasAPageBesideTheProgram) {
    const auto topics = VTHelpTopics::openableTopics();
    // Every kind of the maker table has its topic among them.
    const VTContraptionFactory& factory = VTContraptionFactory::instance();
    ASSERT_GT(factory.makerCount(), 0);
    std::set<int> all(topics.begin(), topics.end());
    for (int i = 0; i < factory.makerCount(); ++i) {
        const int topic = factory.maker(i).helpContext();
        if (topic != 0) {
            EXPECT_TRUE(all.count(topic)) << factory.maker(i).name();
        }
    }
    for (int t : {VTHelpTopics::kContents, VTHelpTopics::kIntroduction, VTHelpTopics::kExport})
        EXPECT_TRUE(all.count(t)) << t;
    // The plug-in host's topic is opened by plug-in kinds that only exist on some machines.
    all.insert(1025);

    // For each topic, its page file must exist, showTopic must load exactly that file, and the
    // "Help not found" text must not appear.
    VTHelpWindow window(kHelp);
    for (int topic : all) {
        SCOPED_TRACE(topic);
        const std::string page = VTHelpTopics::pageFileName(topic);
        EXPECT_TRUE(std::filesystem::is_regular_file(kHelp + "/" + page));
        window.showTopic(topic);
        EXPECT_EQ(window.currentPage().toStdString(), page);
        EXPECT_FALSE(window.browser()->toPlainText().contains("Help not found"));
    }
    // showTopic also shows the window, and the title is checked after the last topic has been
    // shown.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Vantrel Help");
}

TEST(HelpPages, EveryLinkOfEveryPageLeadsToAPage) {
    // The capture excludes '"', '#' and ':', so links with a scheme (such as https:) or a fragment
    // do not match at all. For example href="1003.html" is counted, while href="1003.html#top" is
    // skipped.
    const QRegularExpression link("href=\"([^\"#:]+)\"");
    int links = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kHelp)) {
        if (entry.path().extension() != ".html") continue;
        QFile file(QString::fromStdString(entry.path().string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const std::string target = m.next().captured(1).toStdString();
            ++links;
            EXPECT_TRUE(std::filesystem::exists(kHelp + "/" + target))
                << entry.path().filename() << " links to " << target;
        }
    }
    // Requiring more than 30 links keeps an empty folder or a regex that matches nothing from
    // passing with no checks.
    EXPECT_GT(links, 30);
}

// The contents page is made at build time from the contraption pages: each one is linked once,
// under its own heading, in alphabetical order, and the pages before the list stay as written.
TEST(HelpPages, TheContentsLinkEveryContraptionPageByItsHeading) {
    auto read = [](const std::string& path) {
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        return QString::fromUtf8(file.readAll());
    };
    const QString contents = read(kHelp + "/contents.html");
    EXPECT_TRUE(contents.contains("<li><a href=\"2000.html\">Introduction</a></li>"));
    const QRegularExpression heading("<h1>([^<]+)</h1>");
    // Contraption pages are the files named 1000.html to 1999.html: a 1 followed by three digits.
    const QRegularExpression contraptionPage("^1[0-9]{3}\\.html$");
    std::vector<std::pair<QString, QString>> pages;  // heading, file
    for (const auto& entry : std::filesystem::directory_iterator(kHelp)) {
        const QString name = QString::fromStdString(entry.path().filename().string());
        if (!contraptionPage.match(name).hasMatch()) continue;
        const auto m = heading.match(read(entry.path().string()));
        ASSERT_TRUE(m.hasMatch()) << name.toStdString();
        pages.emplace_back(m.captured(1), name);
    }
    ASSERT_GT(pages.size(), 20u);
    // Sorts by heading without regard to case. The expected list is then rebuilt character for
    // character, newlines included, and must appear as one unbroken piece of the contents page.
    std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    QString list = "<h2>Contraptions</h2>\n<ul>\n";
    for (const auto& [title, name] : pages)
        list += "<li><a href=\"" + name + "\">" + title + "</a></li>\n";
    list += "</ul>";
    EXPECT_TRUE(contents.contains(list)) << contents.toStdString();
}

// Topic 4321 has no page, so the window's current page stays empty and the message names the
// number.
TEST(HelpWindow, ATopicWithoutAPageSaysSoAndTheViewerIsTheProgramsWhenInstalled) {
    VTHelpWindow window(kHelp);
    window.showTopic(4321);
    EXPECT_TRUE(window.currentPage().isEmpty());
    EXPECT_TRUE(window.browser()->toPlainText().contains("Help not found"));
    EXPECT_TRUE(window.browser()->toPlainText().contains("4321"));

    // Installing the window as the current viewer routes a maker's showHelp into it. The viewer is
    // cleared again before this window is destroyed at the end of the test.
    VTHelpViewer::setCurrent(&window);
    VTContraptionFactory::instance().maker(0).showHelp();
    EXPECT_EQ(window.currentPage().toStdString(),
              std::to_string(VTContraptionFactory::instance().maker(0).helpContext()) + ".html");
    VTHelpViewer::setCurrent(nullptr);

    // With a folder that does not exist, even the contents page cannot be loaded, so the current
    // page stays empty.
    VTHelpWindow elsewhere(kHelp + "/missing-folder");
    elsewhere.showContents();
    EXPECT_TRUE(elsewhere.currentPage().isEmpty());
}

}  // namespace
