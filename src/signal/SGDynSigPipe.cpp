// SPDX-License-Identifier: GPL-3.0-or-later
#include "signal/SGDynSigPipe.h"

#include "signal/SGDynSigContext.h"

SGDynSigPipe::SGDynSigPipe(SGDynSigContext* context, int inletCount, int outletCount,
                           int noteInletCount, int noteOutletCount)
    : inlets_(static_cast<std::size_t>(inletCount)),
      outlets_(static_cast<std::size_t>(outletCount)),
      noteInlets_(static_cast<std::size_t>(noteInletCount)),
      noteOutlets_(static_cast<std::size_t>(noteOutletCount)) {
    // Reserved to the inlet count so that listing each inlet once as a summing inlet never
    // reallocates the vector later.
    summingInlets_.reserve(inlets_.size());
    mergingNoteInlets_.reserve(noteInlets_.size());
    if (context) setContext(context);
}

// A pipe still in its context on destruction disconnects and leaves here, under the hold of
// whoever destroys it.
SGDynSigPipe::~SGDynSigPipe() { leaveContext(); }

void SGDynSigPipe::leaveContext() {
    if (!context_) return;
    // Every connection goes through the context so both records and the update list stay
    // consistent; the last connection of each list first.
    for (int i = inletCount() - 1; i >= 0; --i) {
        auto& refs = inlets_[static_cast<std::size_t>(i)].refs;
        while (!refs.empty()) {
            // The record is copied before unlink, because unlink changes this very vector and a
            // reference into it could dangle.
            auto ref = refs.back();
            std::size_t before = refs.size();
            context_->unlink(ref.pipe, ref.outlet, this, i, true);
            if (refs.size() == before)
                refs.pop_back();  // never loop on a record the context missed
        }
    }
    // Connections already removed from the inlet side are no longer here. A pipe feeding its own
    // inlet, for example, loses that record in the inlet pass.
    for (int j = outletCount() - 1; j >= 0; --j) {
        auto& refs = outlets_[static_cast<std::size_t>(j)].refs;
        while (!refs.empty()) {
            auto ref = refs.back();
            std::size_t before = refs.size();
            context_->unlink(this, j, ref.pipe, ref.inlet, true);
            if (refs.size() == before) refs.pop_back();
        }
    }
    for (int i = noteInletCount() - 1; i >= 0; --i) {
        auto& refs = noteInlets_[static_cast<std::size_t>(i)].refs;
        while (!refs.empty()) {
            auto ref = refs.back();
            std::size_t before = refs.size();
            context_->unlinkNotes(ref.pipe, ref.outlet, this, i, true);
            if (refs.size() == before) refs.pop_back();
        }
    }
    for (int j = noteOutletCount() - 1; j >= 0; --j) {
        auto& refs = noteOutlets_[static_cast<std::size_t>(j)].refs;
        while (!refs.empty()) {
            auto ref = refs.back();
            std::size_t before = refs.size();
            context_->unlinkNotes(this, j, ref.pipe, ref.inlet, true);
            if (refs.size() == before) refs.pop_back();
        }
    }
    // The pipe leaves the context only once it has no connections. Clearing context_ makes a later
    // call, such as the destructor's after an explicit leave, return at once.
    context_->removePipe(this);
    context_ = nullptr;
}

// A pipe with outlets but no reader on any of them returns false.
bool SGDynSigPipe::feedsSomething() const {
    for (const auto& out : outlets_)
        if (!out.refs.empty()) return true;
    for (const auto& out : noteOutlets_)
        if (!out.refs.empty()) return true;
    return false;
}

void SGDynSigPipe::setContext(SGDynSigContext* context) {
    // Rejoining the same context is a no-op. Otherwise the pipe leaves the old context before
    // joining the new one.
    if (context == context_) return;
    if (context_) context_->removePipe(this);
    context_ = context;
    if (context_) context_->addPipe(this);
}
