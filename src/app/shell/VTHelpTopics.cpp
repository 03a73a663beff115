// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/VTHelpTopics.h"

#include <algorithm>

#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"
#include "platform/VTProgramPaths.h"

namespace VTHelpTopics {

// Topic 0 maps to the contents page; any other number, e.g. 2001, becomes "2001.html".
std::string pageFileName(int topic) {
    if (topic == kContents) return "contents.html";
    return std::to_string(topic) + ".html";
}

std::vector<int> openableTopics() {
    std::vector<int> topics{kContents, kIntroduction, kSettings, kExport, kModulation};
    const VTContraptionFactory& factory = VTContraptionFactory::instance();
    // Makers whose topic is 0 have no help and are skipped. Several makers can share a topic, so
    // the sort and unique below keep one copy, e.g. {2000, 3100, 3100} becomes {2000, 3100}.
    for (int i = 0; i < factory.makerCount(); ++i) {
        const int topic = factory.maker(i).helpContext();
        if (topic != 0) topics.push_back(topic);
    }
    std::sort(topics.begin(), topics.end());
    topics.erase(std::unique(topics.begin(), topics.end()), topics.end());
    return topics;
}

std::string defaultHelpDirectory() { return VTProgramPaths::dataDirectory() + "help/"; }

}  // namespace VTHelpTopics
