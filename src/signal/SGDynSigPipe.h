// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "signal/SGNoteBlock.h"
#include "signal/SGSignal.h"

class SGDynSigContext;
class VTContraption;

// A node of the signal graph: a fixed number of inlets and outlets. Each connection is
// recorded on both sides (an InletRef on the source outlet, an OutletRef on the destination
// inlet); the signal context keeps the two in step.
//
// Beside the signal ports a pipe may have note inlets and note outlets, numbered apart from the
// signal ones, which carry a block of time-stamped MIDI events (SGNoteBlock) instead of samples.
// They order the graph as signal connections do: a note source runs before its readers.
class SGDynSigPipe {
public:
    struct Inlet {
        struct OutletRef {
            SGDynSigPipe* pipe;
            std::int32_t outlet;
        };
        std::vector<OutletRef> refs;
        // SGZeroSignal with no connection, the source outlet's own block with one, the inlet's
        // summing block with two or more.
        const SGSignal* signal = &SGZeroSignal;
        std::unique_ptr<SGSignal> summingBlock;
    };

    struct Outlet {
        struct InletRef {
            SGDynSigPipe* pipe;
            std::int32_t inlet;
        };
        std::vector<InletRef> refs;
        // Starts silent: a consumer round a feedback cycle reads it before the first process.
        SGSignal signal{0.0f};
    };

    // A note inlet merges the events of at most this many connections.
    static constexpr int kMaxNoteSources = 64;

    struct NoteInlet {
        std::vector<Inlet::OutletRef> refs;
        // SGNoNotes with no connection, the source outlet's own block with one, the inlet's
        // merging block with two or more.
        const SGNoteBlock* events = &SGNoNotes;
        std::unique_ptr<SGNoteBlock> mergingBlock;
    };

    struct NoteOutlet {
        std::vector<Outlet::InletRef> refs;
        // Emptied before every process(): a processor only adds the events of its block.
        SGNoteBlock events;
    };

    SGDynSigPipe(SGDynSigContext* context, int inletCount, int outletCount,
                 int noteInletCount = 0, int noteOutletCount = 0);
    virtual ~SGDynSigPipe();
    SGDynSigPipe(const SGDynSigPipe&) = delete;
    SGDynSigPipe& operator=(const SGDynSigPipe&) = delete;

    // Forget running state before an off-line render.
    virtual void reset() {}
    // Compute one block: read the inlet blocks and write every sample of every outlet block.
    // Runs on the audio thread or one of the context's workers, under the context's lock (held
    // by the thread that drives the block): it allocates nothing, frees nothing, takes no lock
    // and does no file I/O.
    virtual void process() = 0;
    // Audio thread, right after a block in which an outlet carried not-a-number or infinity:
    // a processor whose running state (filter memories, rings, ramps) can turn so forgets it,
    // so that its next block starts from silence instead of staying silent for good.
    virtual void forgetNonFiniteState() {}

    // Runs `count` pipes of one kind together, lanes side by side, on the calling audio thread.
    // Each pipe's outlets come out bit for bit as its own process() would write them. The
    // caller guarantees the pipes are independent of one another in this block and that their
    // summing inlets are already summed.
    using BatchProcess = void (*)(SGDynSigPipe* const* pipes, int count);
    // The kind's batch routine, or none. Pipes that return the same routine are of one kind.
    virtual BatchProcess batchProcess() const { return nullptr; }
    // True when process() reads and writes nothing but the pipe's own state, its inlet and
    // outlet blocks, the transport clock and data nobody writes while the graph runs, so that
    // it may run beside other such pipes, on another thread or in a batch. Pipes that share a
    // device buffer, a bus, a random generator or a host with others keep the default, and
    // run in their update-list order.
    virtual bool isSelfContained() const { return false; }

    // Moves the pipe from its context (if any) into `context` (if any), without touching its
    // connections: a connected pipe leaves through leaveContext. The caller holds the lock of
    // each context the pipe leaves or joins while that context may run a block.
    void setContext(SGDynSigContext* context);
    SGDynSigContext* context() const { return context_; }
    // Removes every connection of the pipe through its context, then leaves the context, so
    // the pipe can be destroyed later without the context's lock. The caller holds the lock;
    // a pipe destroyed while still in its context leaves it then, under the caller's hold (the
    // context's destructor holds it for the pipes it deletes).
    void leaveContext();

    int inletCount() const { return static_cast<int>(inlets_.size()); }
    int outletCount() const { return static_cast<int>(outlets_.size()); }
    const SGSignal& inletSignal(int i) const { return *inlets_[i].signal; }
    SGSignal& outletSignal(int j) { return outlets_[j].signal; }
    const SGSignal& outletSignal(int j) const { return outlets_[j].signal; }

    Inlet& inlet(int i) { return inlets_[i]; }
    const Inlet& inlet(int i) const { return inlets_[i]; }
    Outlet& outlet(int j) { return outlets_[j]; }
    const Outlet& outlet(int j) const { return outlets_[j]; }
    const std::vector<Inlet*>& summingInlets() const { return summingInlets_; }
    std::vector<Inlet*>& summingInlets() { return summingInlets_; }

    int noteInletCount() const { return static_cast<int>(noteInlets_.size()); }
    int noteOutletCount() const { return static_cast<int>(noteOutlets_.size()); }
    // Audio thread, inside process(): the events arriving at a note inlet this block, and the
    // block a note outlet hands on.
    const SGNoteBlock& noteInletEvents(int i) const { return *noteInlets_[std::size_t(i)].events; }
    SGNoteBlock& noteOutletEvents(int j) { return noteOutlets_[std::size_t(j)].events; }
    const SGNoteBlock& noteOutletEvents(int j) const {
        return noteOutlets_[std::size_t(j)].events;
    }
    NoteInlet& noteInlet(int i) { return noteInlets_[static_cast<std::size_t>(i)]; }
    const NoteInlet& noteInlet(int i) const { return noteInlets_[static_cast<std::size_t>(i)]; }
    NoteOutlet& noteOutlet(int j) { return noteOutlets_[static_cast<std::size_t>(j)]; }
    const NoteOutlet& noteOutlet(int j) const { return noteOutlets_[static_cast<std::size_t>(j)]; }
    const std::vector<NoteInlet*>& mergingNoteInlets() const { return mergingNoteInlets_; }
    // Whether any outlet, signal or note, feeds something.
    bool feedsSomething() const;
    // Whether the pipe has an outlet of either kind: a pipe without one ends the graph.
    bool hasOutlets() const { return !outlets_.empty() || !noteOutlets_.empty(); }

    // The contraption that shows this pipe on the patcher, if any; not owned.
    VTContraption* owner = nullptr;
    std::int32_t updateStamp = 0;
    bool onWalkPath = false;
    // Editing thread: where the pipe sits in its context's published schedule and update list,
    // valid while publishedIn is the context's published build.
    std::uint64_t publishedIn = 0;
    std::int32_t scheduledAt = -1;
    std::int32_t listedAt = -1;
    // Editing thread: a limiter of the context tames one of its outlets.
    bool limited = false;

private:
    friend class SGDynSigContext;

    SGDynSigContext* context_ = nullptr;
    std::vector<Inlet> inlets_;
    std::vector<Inlet*> summingInlets_;
    std::vector<Outlet> outlets_;
    std::vector<NoteInlet> noteInlets_;
    std::vector<NoteInlet*> mergingNoteInlets_;
    std::vector<NoteOutlet> noteOutlets_;
};
