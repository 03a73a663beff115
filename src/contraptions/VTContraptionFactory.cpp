// SPDX-License-Identifier: GPL-3.0-or-later
#include "contraptions/VTContraptionFactory.h"

#include <algorithm>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionMaker.h"

VTContraptionFactory& VTContraptionFactory::instance() {
    // Constructed on the first call and kept until the program ends; the private constructor
    // leaves this as the only instance.
    static VTContraptionFactory factory;
    return factory;
}

int VTContraptionFactory::registerMaker(VTContraptionMaker& maker) {
    // The index is the size before the append, so the first maker gets 0 and each later one the
    // next number.
    int index = static_cast<int>(makers_.size());
    makers_.push_back(&maker);
    // emplace leaves an existing entry alone, so a second maker of the same name is still appended
    // and indexed but never found by name.
    makersByName_.emplace(maker.name(), &maker);
    maker.setIndex(index);
    return index;
}

VTContraptionMaker* VTContraptionFactory::findRegisteredMaker(std::string_view name) const {
    auto it = makersByName_.find(name);
    return it == makersByName_.end() ? nullptr : it->second;
}

VTContraptionMaker* VTContraptionFactory::findMaker(std::string_view name) const {
    if (VTContraptionMaker* known = findRegisteredMaker(name)) return known;
    if (!lateMakers_ || lateMakersRunning_) return nullptr;
    // The source looks names up itself while it registers.
    lateMakersRunning_ = true;
    // The destructor clears the flag on every way out of this function, including an exception
    // from the source, so later lookups can run it again.
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{lateMakersRunning_};
    lateMakers_(name);
    // A second lookup, because the source only registers; it gives back nothing, and the name may
    // stay unknown.
    return findRegisteredMaker(name);
}

std::unique_ptr<VTContraption> VTContraptionFactory::createContraption(
    std::string_view makerName, std::string_view requestedName) {
    VTContraptionMaker* maker = findMaker(makerName);
    return maker ? maker->create(requestedName) : nullptr;
}

VTContraption* VTContraptionFactory::findContraption(std::string_view instanceName) const {
    // In a multimap, lower_bound yields the first of equal keys, which is the earliest inserted,
    // so the older namesake answers.
    auto it = contraptionsByName_.lower_bound(instanceName);
    return it == contraptionsByName_.end() || it->first != instanceName ? nullptr : it->second;
}

void VTContraptionFactory::registerContraption(VTContraption& contraption) {
    contraptions_.push_back(&contraption);
    mapName(contraption);
}

void VTContraptionFactory::mapName(VTContraption& contraption) {
    contraptionsByName_.emplace(contraption.name(), &contraption);
}

void VTContraptionFactory::recallRequestedPresets() {
    // Clearing the flag before the loop means a request noted during the loop sets it again and is
    // carried out on the next tick.
    if (!presetRequested_.exchange(false, std::memory_order_acq_rel)) return;
    // A recall may mark the document, which may run the document's listeners: go by index.
    for (std::size_t i = 0; i < contraptions_.size(); ++i) contraptions_[i]->recallRequestedPreset();
}

void VTContraptionFactory::unregisterContraption(VTContraption& contraption) {
    // A document closes from its last contraption: the search starts at the back.
    auto it = std::find(contraptions_.rbegin(), contraptions_.rend(), &contraption);
    // next(it).base() is the forward iterator to the found element: a match at rbegin erases end()
    // - 1.
    if (it != contraptions_.rend()) contraptions_.erase(std::next(it).base());
    unmapName(contraption);
}

void VTContraptionFactory::unmapName(VTContraption& contraption) {
    // The name map must never keep a contraption that is gone; a namesake still alive keeps
    // its own entry and so takes the name over.
    auto [first, last] = contraptionsByName_.equal_range(contraption.name());
    // Only the entry holding this very contraption goes, and the loop stops because the erased
    // iterator is invalid.
    for (auto named = first; named != last; ++named) {
        if (named->second == &contraption) {
            contraptionsByName_.erase(named);
            break;
        }
    }
}

void VTContraptionFactory::moveContraption(VTContraption& contraption, int index) {
    auto it = std::find(contraptions_.begin(), contraptions_.end(), &contraption);
    if (it == contraptions_.end()) return;
    contraptions_.erase(it);
    // The clamp uses the shortened size: with five entries, index 9 becomes 4 (the end) and -2
    // becomes 0.
    const auto at = std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(contraptions_.size()));
    contraptions_.insert(contraptions_.begin() + at, &contraption);
}

int VTContraptionFactory::indexOf(const VTContraption& contraption) const {
    auto it = std::find(contraptions_.begin(), contraptions_.end(), &contraption);
    return it == contraptions_.end() ? -1 : int(it - contraptions_.begin());
}
