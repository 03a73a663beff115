// SPDX-License-Identifier: GPL-3.0-or-later
#include "signal/SGDynSigContext.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "signal/SGLiveThread.h"
#include "signal/SGNotesOffRequest.h"
#include "signal/SGWorkerPool.h"

namespace {

// Pipes leave mostly in the reverse of their joining (a document closes from its last
// contraption), so the search starts at the back.
template <typename T>
void eraseLast(std::vector<T>& v, const T& value) {
    auto it = std::find(v.rbegin(), v.rend(), value);
    if (it != v.rend()) v.erase(std::next(it).base());
}

template <typename T>
void eraseFirst(std::vector<T>& v, const T& value) {
    auto it = std::find(v.begin(), v.end(), value);
    if (it != v.end()) v.erase(it);
}

// The first record of a connection to (pipe, port), or the last one when fromBack; end() when
// there is none. Works on both sides' records, whose fields are named alike.
template <typename Refs>
typename Refs::iterator findRef(Refs& refs, const SGDynSigPipe* pipe, int port, bool fromBack) {
    auto same = [&](const auto& r) {
        if constexpr (requires { r.inlet; })
            return r.pipe == pipe && r.inlet == port;
        else
            return r.pipe == pipe && r.outlet == port;
    };
    if (!fromBack) return std::find_if(refs.begin(), refs.end(), same);
    auto back = std::find_if(refs.rbegin(), refs.rend(), same);
    return back == refs.rend() ? refs.end() : std::next(back).base();
}

// Builds are told apart across contexts, since a pipe may move from one to another.
std::atomic<std::uint64_t> lastBuild{0};

}  // namespace

SGDynSigContext::SGDynSigContext() = default;

SGDynSigContext::~SGDynSigContext() {
    std::lock_guard<SGMutex> hold(mutex_);
    pool_.reset();
    destroying_ = true;
    // Nothing is run any more: with the lists emptied, a rebuild set off by a dying pipe's
    // disconnects walks nothing, so it can never reach a pipe that is already gone.
    updateList_.clear();
    terminalPipes_.clear();
    scheduleChanged();
    // The last pipe to join goes first. Their removePipe calls return at once; their
    // disconnects still keep the records and the list consistent for the pipes left.
    while (!allPipes_.empty()) {
        SGDynSigPipe* p = allPipes_.back();
        allPipes_.pop_back();
        delete p;
    }
    limiters_.clear();
}

bool SGDynSigContext::validOutlet(const SGDynSigPipe* p, int outlet) {
    return p && outlet >= 0 && outlet < p->outletCount();
}

bool SGDynSigContext::validInlet(const SGDynSigPipe* p, int inlet) {
    return p && inlet >= 0 && inlet < p->inletCount();
}

void SGDynSigContext::addPipe(SGDynSigPipe* pipe) {
    ++edits_;
    allPipes_.push_back(pipe);
    pipe->scheduledAt = -1;
    pipe->listedAt = -1;
    if (pipe->hasOutlets()) {
        // An unconnected source is not run.
        pipe->updateStamp = currentStamp_ - 1;
        return;
    }
    pipe->updateStamp = currentStamp_;
    terminalPipes_.push_back(pipe);
    rebuild();
}

void SGDynSigContext::removePipe(SGDynSigPipe* pipe) {
    if (destroying_) return;
    ++edits_;
    eraseLast(allPipes_, pipe);
    dropFromPublished(pipe);
    if (pipe->hasOutlets()) return;
    eraseLast(terminalPipes_, pipe);
    rebuild();
}

void SGDynSigContext::dropFromPublished(SGDynSigPipe* pipe) {
    if (pipe->limited) {
        for (std::size_t k = limiters_.size(); k-- > 0;)
            if (limiters_[k]->pipe == pipe) limiters_.erase(limiters_.begin() + std::ptrdiff_t(k));
        pipe->limited = false;
    }
    if (pipe->publishedIn != published_) return;
    pipe->publishedIn = 0;
    if (pipe->scheduledAt >= 0) {
        if (pool_) pool_->quiesce();
        if (SGDynSigPipe* moved = schedule_.dropPipe(pipe->scheduledAt))
            moved->scheduledAt = pipe->scheduledAt;
    }
    const auto at = static_cast<std::size_t>(pipe->listedAt);
    if (pipe->listedAt >= 0 && at < updateList_.size() && updateList_[at] == pipe) {
        // The order of the list is restored by the build that the removal owes, or needs none.
        updateList_[at] = updateList_.back();
        updateList_[at]->listedAt = pipe->listedAt;
        updateList_.pop_back();
    }
    pipe->scheduledAt = -1;
    pipe->listedAt = -1;
}

bool SGDynSigContext::connect([[maybe_unused]] const Locked& held, SGDynSigPipe* src, int o,
                              SGDynSigPipe* dst, int i) {
    assert(holds(held));
    return link(src, o, dst, i, -1);
}

bool SGDynSigContext::connectAt([[maybe_unused]] const Locked& held, SGDynSigPipe* src, int o,
                                SGDynSigPipe* dst, int i, int position) {
    assert(holds(held));
    return link(src, o, dst, i, position);
}

bool SGDynSigContext::disconnect([[maybe_unused]] const Locked& held, SGDynSigPipe* src, int o,
                                 SGDynSigPipe* dst, int i) {
    assert(holds(held));
    return unlink(src, o, dst, i);
}

void SGDynSigContext::rebuildUpdateList([[maybe_unused]] const Locked& held) {
    assert(holds(held));
    rebuild();
}

bool SGDynSigContext::link(SGDynSigPipe* src, int o, SGDynSigPipe* dst, int i, int position) {
    if (!validOutlet(src, o) || !validInlet(dst, i)) return false;
    ++edits_;
    auto& in = dst->inlets_[static_cast<std::size_t>(i)];
    bool wasSumming = in.refs.size() >= 2;
    src->outlets_[static_cast<std::size_t>(o)].refs.push_back({dst, i});
    const std::size_t at = position < 0 ? in.refs.size()
                                        : std::min(in.refs.size(), std::size_t(position));
    in.refs.insert(in.refs.begin() + std::ptrdiff_t(at), {src, o});
    if (!wasSumming) {
        if (in.refs.size() == 1) {
            in.signal = &src->outlets_[static_cast<std::size_t>(o)].signal;
        } else if (in.refs.size() == 2) {
            dst->summingInlets_.push_back(&in);
            in.summingBlock = std::make_unique<SGSignal>(0.0f);
            in.signal = in.summingBlock.get();
        }
    }
    // A destination that is not run can make nothing new reachable.
    if (isListed(dst)) rebuild();
    return true;
}

bool SGDynSigContext::unlink(SGDynSigPipe* src, int o, SGDynSigPipe* dst, int i,
                             bool fromBack) {
    if (!validOutlet(src, o) || !validInlet(dst, i)) return false;
    ++edits_;
    auto& outRefs = src->outlets_[static_cast<std::size_t>(o)].refs;
    auto& in = dst->inlets_[static_cast<std::size_t>(i)];
    auto sameOut = [&](const auto& r) { return r.pipe == dst && r.inlet == i; };
    auto sameIn = [&](const auto& r) { return r.pipe == src && r.outlet == o; };
    // Of equal connections the first goes, unless all of a pipe's go (fromBack): then the search
    // starts at the back, where a document closing from its last contraption finds them at once.
    if (fromBack) {
        auto outIt = std::find_if(outRefs.rbegin(), outRefs.rend(), sameOut);
        if (outIt != outRefs.rend()) outRefs.erase(std::next(outIt).base());
    } else {
        auto outIt = std::find_if(outRefs.begin(), outRefs.end(), sameOut);
        if (outIt != outRefs.end()) outRefs.erase(outIt);
    }
    auto inIt = in.refs.end();
    if (fromBack) {
        auto back = std::find_if(in.refs.rbegin(), in.refs.rend(), sameIn);
        if (back != in.refs.rend()) inIt = std::next(back).base();
    } else {
        inIt = std::find_if(in.refs.begin(), in.refs.end(), sameIn);
    }
    if (inIt != in.refs.end()) {
        in.refs.erase(inIt);
        if (in.refs.size() == 1) {
            const auto& rest = in.refs.front();
            in.signal = &rest.pipe->outlets_[static_cast<std::size_t>(rest.outlet)].signal;
            in.summingBlock.reset();
            eraseFirst(dst->summingInlets_, &in);
        } else if (in.refs.empty()) {
            in.signal = &SGZeroSignal;
            in.summingBlock.reset();
            eraseFirst(dst->summingInlets_, &in);
        }
    }

    sourceLostAReader(src);
    return true;
}

void SGDynSigContext::sourceLostAReader(SGDynSigPipe* src) {
    // While the source still feeds something the present order stays valid.
    if (isListed(src) && !src->feedsSomething()) rebuild();
}

bool SGDynSigContext::connectNotes([[maybe_unused]] const Locked& held, SGDynSigPipe* src, int o,
                                   SGDynSigPipe* dst, int i) {
    assert(holds(held));
    return linkNotes(src, o, dst, i, -1);
}

bool SGDynSigContext::connectNotesAt([[maybe_unused]] const Locked& held, SGDynSigPipe* src,
                                     int o, SGDynSigPipe* dst, int i, int position) {
    assert(holds(held));
    return linkNotes(src, o, dst, i, position);
}

bool SGDynSigContext::disconnectNotes([[maybe_unused]] const Locked& held, SGDynSigPipe* src,
                                      int o, SGDynSigPipe* dst, int i) {
    assert(holds(held));
    return unlinkNotes(src, o, dst, i);
}

bool SGDynSigContext::linkNotes(SGDynSigPipe* src, int o, SGDynSigPipe* dst, int i,
                                int position) {
    if (!src || !dst || o < 0 || o >= src->noteOutletCount() || i < 0 ||
        i >= dst->noteInletCount())
        return false;
    auto& in = dst->noteInlets_[static_cast<std::size_t>(i)];
    if (in.refs.size() >= std::size_t(SGDynSigPipe::kMaxNoteSources)) return false;
    ++edits_;
    auto& out = src->noteOutlets_[static_cast<std::size_t>(o)];
    out.refs.push_back({dst, i});
    const std::size_t at = position < 0 ? in.refs.size()
                                        : std::min(in.refs.size(), std::size_t(position));
    in.refs.insert(in.refs.begin() + std::ptrdiff_t(at), {src, o});
    if (in.refs.size() == 1) {
        in.events = &out.events;
    } else if (in.refs.size() == 2) {
        // Made here, on the editing thread: the audio thread only merges into it.
        dst->mergingNoteInlets_.push_back(&in);
        in.mergingBlock = std::make_unique<SGNoteBlock>();
        in.events = in.mergingBlock.get();
    }
    if (isListed(dst)) rebuild();
    return true;
}

bool SGDynSigContext::unlinkNotes(SGDynSigPipe* src, int o, SGDynSigPipe* dst, int i,
                                  bool fromBack) {
    if (!src || !dst || o < 0 || o >= src->noteOutletCount() || i < 0 ||
        i >= dst->noteInletCount())
        return false;
    auto& outRefs = src->noteOutlets_[static_cast<std::size_t>(o)].refs;
    auto& in = dst->noteInlets_[static_cast<std::size_t>(i)];
    const auto outAt = findRef(outRefs, dst, i, fromBack);
    const auto inAt = findRef(in.refs, src, o, fromBack);
    if (outAt == outRefs.end() && inAt == in.refs.end()) return false;
    ++edits_;
    if (outAt != outRefs.end()) outRefs.erase(outAt);
    if (inAt != in.refs.end()) {
        in.refs.erase(inAt);
        if (in.refs.size() <= 1) {
            in.events = in.refs.empty() ? &SGNoNotes
                                        : &in.refs.front().pipe->noteOutlet(in.refs.front().outlet)
                                               .events;
            in.mergingBlock.reset();
            eraseFirst(dst->mergingNoteInlets_, &in);
        }
        // What the connection started may still sound: a reader that keeps notes ends them.
        if (auto* reader = dynamic_cast<SGNotesOffRequest*>(dst)) reader->requestNotesOff();
    }
    sourceLostAReader(src);
    return true;
}

void SGDynSigContext::beginEdits() {
    mutex_.lock();
    ++editDepth_;
}

void SGDynSigContext::endEdits() {
    const bool build = --editDepth_ == 0 && batchDepth_ == 0 && rebuildOwed_;
    mutex_.unlock();
    if (build) rebuildAndPublish();
}

void SGDynSigContext::beginBatch() { ++batchDepth_; }

void SGDynSigContext::endBatch() {
    if (--batchDepth_ > 0) return;
    bool build = false;
    {
        std::lock_guard<SGMutex> hold(mutex_);
        build = editDepth_ == 0 && rebuildOwed_;
    }
    if (build) rebuildAndPublish();
}

void SGDynSigContext::rebuild() {
    if (destroying_) return;
    rebuildOwed_ = true;
    // Without a Locked or a Batch (a pipe joining or leaving under a plain hold, or none) at
    // once.
    if (editDepth_ == 0 && batchDepth_ == 0) rebuildAndPublish();
}

void SGDynSigContext::rebuildAndPublish() {
    for (;;) {
        Plan next = plan();
        {
            std::lock_guard<SGMutex> hold(mutex_);
            // A hold begun meanwhile builds when it ends; an edit that came in builds again.
            if (editDepth_ > 0 || batchDepth_ > 0 || !rebuildOwed_) return;
            if (next.edits != edits_) continue;
            publish(next);
            rebuildOwed_ = false;
        }
        notePositions();
        return;  // the replaced list, schedule and limiters go with `next`, the lock let go
    }
}

SGDynSigContext::Plan SGDynSigContext::plan() {
    Plan next;
    next.edits = edits_;
    ++currentStamp_;
    std::vector<std::pair<SGDynSigPipe*, int>> cycles;
    next.updateList.reserve(updateList_.size() + 16);
    for (SGDynSigPipe* p : terminalPipes_) visit(p, next.updateList, cycles);
    next.schedule.build(next.updateList, threadCount_);

    // One limiter for each outlet that closes a cycle, in the order the walk met them.
    struct KeyHash {
        std::size_t operator()(const std::pair<const SGDynSigPipe*, int>& k) const {
            return std::hash<const void*>()(k.first) * 31u + std::hash<int>()(k.second);
        }
    };
    std::unordered_map<std::pair<const SGDynSigPipe*, int>, std::int32_t, KeyHash> present;
    for (std::size_t k = 0; k < limiters_.size(); ++k)
        present.emplace(std::make_pair(limiters_[k]->pipe, int(limiters_[k]->outlet)),
                        static_cast<std::int32_t>(k));
    std::unordered_set<std::pair<const SGDynSigPipe*, int>, KeyHash> met;
    std::size_t unique = 0;
    for (const auto& key : cycles)
        if (met.insert(key).second) cycles[unique++] = key;
    cycles.resize(unique);

    // The same outlet still closing a cycle keeps its limiter, and the limiter's running state.
    next.kept.reserve(cycles.size());
    next.fresh.reserve(cycles.size());
    next.limiters.reserve(cycles.size());
    for (const auto& [pipe, outlet] : cycles) {
        auto found = present.find({pipe, outlet});
        const std::int32_t kept = found == present.end() ? -1 : found->second;
        next.kept.push_back(kept);
        next.fresh.push_back(kept < 0 ? std::make_unique<OutletLimiter>(pipe, outlet) : nullptr);
    }
    return next;
}

void SGDynSigContext::publish(Plan& next) {
    for (std::size_t k = 0; k < next.kept.size(); ++k) {
        const std::int32_t kept = next.kept[k];
        next.limiters.push_back(kept < 0 ? std::move(next.fresh[k])
                                         : std::move(limiters_[static_cast<std::size_t>(kept)]));
    }
    limiters_.swap(next.limiters);
    updateList_.swap(next.updateList);
    if (pool_) pool_->quiesce();
    std::swap(schedule_, next.schedule);
    if (pool_) pool_->prepare(schedule_);
    published_ = ++lastBuild;
    // Whether the pool pays is a property of the schedule: time the new one afresh.
    gate_.reset(threadCount_);
}

void SGDynSigContext::notePositions() {
    for (std::size_t k = 0; k < updateList_.size(); ++k) {
        updateList_[k]->limited = false;
        updateList_[k]->publishedIn = published_;
        updateList_[k]->listedAt = static_cast<std::int32_t>(k);
        updateList_[k]->scheduledAt = -1;
    }
    for (std::int32_t k = 0; k < schedule_.pipeCount(); ++k)
        schedule_.pipe(k)->scheduledAt = k;
    for (const auto& limiter : limiters_) limiter->pipe->limited = true;
}

void SGDynSigContext::scheduleChanged() {
    if (pool_) pool_->quiesce();
    schedule_.build(updateList_, threadCount_);
    if (pool_) pool_->prepare(schedule_);
    published_ = ++lastBuild;
    notePositions();
    // Whether the pool pays is a property of the schedule: time the new one afresh.
    gate_.reset(threadCount_);
}

void SGDynSigContext::setPoolUse(PoolUse use) {
    std::lock_guard<SGMutex> hold(mutex_);
    poolUse_ = use;
    gate_.reset(threadCount_);
}

void SGDynSigContext::setThreadCount(int threads) {
    std::lock_guard<SGMutex> hold(mutex_);
    threads = std::clamp(threads, 1, SGWorkerPool::kMaxThreads);
    if (threads == threadCount_) return;
    threadCount_ = threads;
    if (threads == 1) {
        pool_.reset();
        scheduleChanged();
        return;
    }
    if (!pool_) pool_ = std::make_unique<SGWorkerPool>();
    pool_->setWorkerCount(threads - 1);
    // The tasks are cut for the number of threads.
    scheduleChanged();
}

void SGDynSigContext::visit(SGDynSigPipe* p, std::vector<SGDynSigPipe*>& list,
                            std::vector<std::pair<SGDynSigPipe*, int>>& cycles) {
    p->onWalkPath = true;
    p->updateStamp = currentStamp_;
    for (int i = 0; i < p->inletCount(); ++i) {
        // Indexing rather than iterators: the walk never changes the refs, but stay plain.
        const auto& refs = p->inlets_[static_cast<std::size_t>(i)].refs;
        for (std::size_t r = 0; r < refs.size(); ++r) {
            SGDynSigPipe* s = refs[r].pipe;
            if (s->updateStamp != currentStamp_) {
                visit(s, list, cycles);
            } else if (s->onWalkPath) {
                cycles.emplace_back(s, refs[r].outlet);
            }
        }
    }
    // A note source runs before its readers as a signal source does. A note connection that
    // closes a cycle needs no limiter: its reader takes the events of the block before.
    for (int i = 0; i < p->noteInletCount(); ++i) {
        const auto& refs = p->noteInlets_[static_cast<std::size_t>(i)].refs;
        for (std::size_t r = 0; r < refs.size(); ++r)
            if (refs[r].pipe->updateStamp != currentStamp_) visit(refs[r].pipe, list, cycles);
    }
    list.push_back(p);
    p->onWalkPath = false;
}

void SGDynSigContext::processBlock() {
    std::lock_guard<SGMutex> hold(mutex_);
    runSchedule();
    for (auto& limiter : limiters_) limiter->process(limiter->pipe->outletSignal(limiter->outlet));
    if (isClockRunning())
        setClockPosition(clockPosition() + static_cast<double>(SGBlockSize) / samplesPerTick());
}

void SGDynSigContext::runSchedule() {
    // With nothing to share out the workers would only cost a hand-off. And between an edit and
    // the swap of the schedule built for it, the connections are already the new ones while the
    // schedule is the old: two pipes the edit joined may sit in tasks that run at once, so the
    // old order runs on this thread alone (a source it runs after its new reader is heard a
    // block late until the swap).
    if (!pool_ || schedule_.sharedTaskCount() <= 1 || rebuildOwed_) {
        schedule_.runSerially();
        return;
    }
    if (poolUse_ == PoolUse::Always) {
        pool_->run();
        return;
    }
    // The steady clock is read without a system call; two reads a block are noise beside it.
    const bool pooled = gate_.poolNext();
    const auto start = std::chrono::steady_clock::now();
    if (pooled)
        pool_->run();
    else
        schedule_.runSerially();
    gate_.record(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                 SGLiveThread::isCurrent());
}

void SGDynSigContext::resetAll() {
    std::lock_guard<SGMutex> hold(mutex_);
    for (SGDynSigPipe* p : updateList_) p->reset();
}
