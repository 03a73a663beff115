// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTPresenceStep.h"

#include <locale>
#include <memory>
#include <mutex>
#include <sstream>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTNameToken.h"
#include "document/VTDocument.h"

namespace {

VTContraptionFactory& factory() { return VTContraptionFactory::instance(); }

// A null pipe has no owner.
const VTContraption* ownerOf(const SGDynSigPipe* pipe) { return pipe ? pipe->owner : nullptr; }

}  // namespace

VTPresenceStep::VTPresenceStep(bool made, const VTContraption& contraption)
    : made_(made), name_(contraption.name()), maker_(contraption.makerName()) {
    // A made contraption is recorded only when remove() deletes it, so the step keeps whatever it
    // holds by then.
    if (!made_) record(contraption);
}

void VTPresenceStep::record(const VTContraption& contraption) {
    std::ostringstream entry;
    // The classic locale keeps numbers written here readable by the classic-locale stream in
    // restore().
    entry.imbue(std::locale::classic());
    contraption.writeEntry(entry);
    entry_ = entry.str();
    controllers_.clear();
    // An empty controllers_ string means the contraption had no controller content, and restore
    // skips reading it.
    if (contraption.controllers().hasContent()) {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        contraption.controllers().write(text);
        controllers_ = text.str();
    }
    // The factory index is kept so restore can put the contraption back at the same place in the
    // factory's order.
    order_ = factory().indexOf(contraption);

    // Every inlet list the contraption appears in: its own inlets, and those it feeds.
    links_.clear();
    const SGDynSigPipe* self = &contraption.processor();
    for (int d = 0; d < factory().contraptionCount(); ++d) {
        const VTContraption& destination = factory().contraption(d);
        // A list is kept whole when the contraption is its destination or any of its sources, in
        // the inlet's own order, so each source's index is its place.
        auto note = [&](const auto& refs, int i, bool notes) {
            bool involved = &destination == &contraption;
            for (const auto& ref : refs) involved = involved || ref.pipe == self;
            if (!involved || refs.empty()) return;
            InletList list{destination.name(), i, {}, notes};
            for (const auto& ref : refs) {
                const VTContraption* source = ownerOf(ref.pipe);
                // A source pipe without an owner keeps its place in the list under an empty name.
                list.sources.emplace_back(source ? source->name() : std::string(), ref.outlet);
            }
            links_.push_back(std::move(list));
        };
        for (int i = 0; i < destination.inletCount(); ++i)
            note(destination.processor().inlet(i).refs, i, false);
        for (int i = 0; i < destination.noteInletCount(); ++i)
            note(destination.processor().noteInlet(i).refs, i, true);
    }
}

void VTPresenceStep::remove(VTDocument& document) {
    VTContraption* contraption = document.FindContraption(name_);
    if (!contraption) return;
    // The contraption is recorded again from the live object at each removal, so a redo after an
    // undo brings back its latest state.
    record(*contraption);
    document.DeleteContraption(contraption);
}

void VTPresenceStep::restore(VTDocument& document) {
    // Built and loaded while the audio thread cannot see it yet.
    std::unique_ptr<VTContraption> contraption = factory().createContraption(maker_, name_);
    if (!contraption) return;
    std::istringstream entry(entry_);
    entry.imbue(std::locale::classic());
    std::string skipped;
    // The entry's first two tokens are read and skipped before readEntry gets the rest; if either
    // is missing, the entry is not read at all.
    if (VTNameToken::read(entry, skipped) && VTNameToken::read(entry, skipped))
        contraption->readEntry(entry);
    if (!controllers_.empty()) {
        std::istringstream text(controllers_);
        text.imbue(std::locale::classic());
        contraption->controllers().read(text);
    }

    VTContraption* self = contraption.get();
    SGDynSigContext& context = document.Context();
    {
        // The lock is held while the contraption joins the context and every wire is put back.
        SGDynSigContext::Locked hold(context);
        self->processor().setContext(&context);
        for (const InletList& list : links_) {
            VTContraption* destination =
                list.destination == name_ ? self : document.FindContraption(list.destination);
            if (!destination) continue;
            for (std::size_t k = 0; k < list.sources.size(); ++k) {
                const auto& [sourceName, outlet] = list.sources[k];
                // The other wires of a list it only feeds are still there.
                if (destination != self && sourceName != name_) continue;
                VTContraption* source =
                    sourceName == name_ ? self : document.FindContraption(sourceName);
                if (!source) continue;
                // Connecting at index k restores the summing or merging order; for example, with
                // sources A, self, B at 0, 1, 2, only self is connected, at 1, between A and B.
                if (list.notes)
                    context.connectNotesAt(hold, &source->processor(), outlet,
                                           &destination->processor(), list.inlet, int(k));
                else
                    context.connectAt(hold, &source->processor(), outlet,
                                      &destination->processor(), list.inlet, int(k));
            }
        }
    }
    // From here the unique_ptr no longer deletes the contraption; self stays in use for the
    // reorder.
    contraption.release();
    factory().moveContraption(*self, order_);
}

std::size_t VTPresenceStep::memoryBytes() const {
    // The size counts the strings held, plus each inlet list and its source names.
    std::size_t bytes = sizeof(*this) + name_.size() + maker_.size() + entry_.size() +
                        controllers_.size();
    for (const InletList& list : links_) {
        bytes += sizeof(list) + list.destination.size();
        for (const auto& source : list.sources) bytes += sizeof(source) + source.first.size();
    }
    return bytes;
}
