// SPDX-License-Identifier: GPL-3.0-or-later
#include "contraptions/VTContraptionMaker.h"

#include "contraptions/VTContraption.h"
#include "contraptions/VTEditorFactory.h"
#include "contraptions/VTNameToken.h"
#include "platform/VTHelpViewer.h"

VTContraptionMaker::VTContraptionMaker(std::string name, std::string category,
                                       std::int32_t helpContext, Naming naming, Editor editor)
    : name_(std::move(name)),
      category_(std::move(category)),
      helpContext_(helpContext),
      unnumbered_(naming == Naming::Unnumbered),
      hasEditor_(editor == Editor::Present) {}

std::unique_ptr<VTEditorWindow> VTContraptionMaker::createEditor(VTContraption& contraption) {
    if (!hasEditor_) return nullptr;
    VTEditorFactory* factory = VTEditorFactory::current();
    return factory ? factory->createEditor(*this, contraption) : nullptr;
}

int VTContraptionMaker::trailingNumber(std::string_view name) {
    std::size_t digits = 0;
    while (digits < 9 && digits < name.size() && name[name.size() - 1 - digits] >= '0' &&
           name[name.size() - 1 - digits] <= '9')
        ++digits;
    if (digits == 0 || digits == name.size() || name[name.size() - 1 - digits] != '_') return 0;
    int n = 0;
    for (std::size_t i = name.size() - digits; i < name.size(); ++i) n = n * 10 + (name[i] - '0');
    return n;
}

std::string VTContraptionMaker::makeInstanceName(const VTContraption&,
                                                 std::string_view requestedName) {
    // A requested name that could not be written back into a line (whitespace, overlong) is
    // treated as no request at all.
    bool usable = VTNameToken::isUsable(requestedName);
    if (unnumbered_) return usable ? std::string(requestedName) : instanceBaseName();
    if (usable) {
        // A name without a number (or with 0) cannot be recorded, so it gets a fresh number.
        int n = trailingNumber(requestedName);
        if (numberer_.isFree(n)) {
            numberer_.take(n);
            return std::string(requestedName);
        }
    }
    return instanceBaseName() + "_" + std::to_string(numberer_.next());
}

void VTContraptionMaker::releaseInstanceName(const VTContraption& contraption) {
    if (unnumbered_) return;
    numberer_.release(trailingNumber(contraption.name()));
}

std::string VTContraptionMaker::renameRefusal(const VTContraption& contraption,
                                              std::string_view name) const {
    // Built by appending: GCC 12 misreads a chain of + on a fresh string as overlapping copies.
    std::string why;
    if (unnumbered_) {
        why.append("The name of ").append(contraption.name()).append(" cannot change.");
        return why;
    }
    why.append("\"").append(name).append("\" cannot be a name: ");
    if (!VTNameToken::isUsable(name)) {
        why.append("a name has no spaces or control characters and at most ");
        why.append(std::to_string(VTNameToken::kMaxLength)).append(" characters.");
        return why;
    }
    const int n = trailingNumber(name);
    if (!VTInstanceNumberer::inRange(n)) {
        why.append("a name ends in \"_\" and a number from 1, as ");
        why.append(instanceBaseName()).append("_1 does.");
        return why;
    }
    // The contraption's own number may move to the new name; another's may not, or the next
    // reading of the document would renumber one of them.
    if (!numberer_.isFree(n) && n != trailingNumber(contraption.name())) {
        why.append("another ").append(displayName()).append(" has the number ");
        why.append(std::to_string(n)).append(".");
        return why;
    }
    return {};
}

void VTContraptionMaker::takeNewInstanceName(const VTContraption& contraption,
                                             std::string_view name) {
    if (unnumbered_) return;
    numberer_.release(trailingNumber(contraption.name()));
    numberer_.take(trailingNumber(name));
}

void VTContraptionMaker::showHelp() const {
    if (helpContext_ != 0) VTHelpViewer::show(helpContext_);
}
