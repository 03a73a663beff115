// SPDX-License-Identifier: GPL-3.0-or-later
#include "signal/SGDynSigContext.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <mutex>

#include "signal/SGLiveThread.h"
#include "signal/SGWorkerPool.h"

namespace {

template <typename T>
void eraseFirst(std::vector<T>& v, const T& value) {
    auto it = std::find(v.begin(), v.end(), value);
    if (it != v.end()) v.erase(it);
}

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
    spareLimiters_.clear();
}

bool SGDynSigContext::validOutlet(const SGDynSigPipe* p, int outlet) {
    return p && outlet >= 0 && outlet < p->outletCount();
}

bool SGDynSigContext::validInlet(const SGDynSigPipe* p, int inlet) {
    return p && inlet >= 0 && inlet < p->inletCount();
}

void SGDynSigContext::addPipe(SGDynSigPipe* pipe) {
    allPipes_.push_back(pipe);
    if (pipe->outletCount() > 0) {
        // An unconnected source is not run.
        pipe->updateStamp = currentStamp_ - 1;
        return;
    }
    pipe->updateStamp = currentStamp_;
    terminalPipes_.push_back(pipe);
    updateList_.push_back(pipe);
    scheduleChanged();
}

void SGDynSigContext::removePipe(SGDynSigPipe* pipe) {
    if (destroying_) return;
    eraseFirst(allPipes_, pipe);
    if (isListed(pipe)) {
        eraseFirst(updateList_, pipe);
        scheduleChanged();
    }
    if (pipe->outletCount() > 0) return;
    eraseFirst(terminalPipes_, pipe);
    rebuild();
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

bool SGDynSigContext::unlink(SGDynSigPipe* src, int o, SGDynSigPipe* dst, int i) {
    if (!validOutlet(src, o) || !validInlet(dst, i)) return false;
    auto& outRefs = src->outlets_[static_cast<std::size_t>(o)].refs;
    auto outIt = std::find_if(outRefs.begin(), outRefs.end(),
                              [&](const auto& r) { return r.pipe == dst && r.inlet == i; });
    if (outIt != outRefs.end()) outRefs.erase(outIt);

    auto& in = dst->inlets_[static_cast<std::size_t>(i)];
    auto inIt = std::find_if(in.refs.begin(), in.refs.end(),
                             [&](const auto& r) { return r.pipe == src && r.outlet == o; });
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

    if (!isListed(src)) return true;
    // While the source still feeds something the present order stays valid.
    bool feedsSomething = std::any_of(src->outlets_.begin(), src->outlets_.end(),
                                      [](const auto& out) { return !out.refs.empty(); });
    if (!feedsSomething) rebuild();
    return true;
}

void SGDynSigContext::rebuild() {
    ++currentStamp_;
    updateList_.clear();
    spareLimiters_ = std::move(limiters_);
    limiters_.clear();
    for (SGDynSigPipe* p : terminalPipes_) visit(p);
    spareLimiters_.clear();
    scheduleChanged();
}

void SGDynSigContext::scheduleChanged() {
    if (pool_) pool_->quiesce();
    schedule_.build(updateList_, threadCount_);
    if (pool_) pool_->prepare(schedule_);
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

void SGDynSigContext::visit(SGDynSigPipe* p) {
    p->onWalkPath = true;
    p->updateStamp = currentStamp_;
    for (int i = 0; i < p->inletCount(); ++i) {
        // Indexing rather than iterators: the walk never changes the refs, but stay plain.
        const auto& refs = p->inlets_[static_cast<std::size_t>(i)].refs;
        for (std::size_t r = 0; r < refs.size(); ++r) {
            SGDynSigPipe* s = refs[r].pipe;
            if (s->updateStamp != currentStamp_)
                visit(s);
            else if (s->onWalkPath)
                keepLimiter(s, refs[r].outlet);
        }
    }
    updateList_.push_back(p);
    p->onWalkPath = false;
}

void SGDynSigContext::keepLimiter(SGDynSigPipe* s, int o) {
    auto same = [&](const std::unique_ptr<OutletLimiter>& l) {
        return l->pipe == s && l->outlet == o;
    };
    if (std::any_of(limiters_.begin(), limiters_.end(), same)) return;
    auto spare = std::find_if(spareLimiters_.begin(), spareLimiters_.end(), same);
    if (spare != spareLimiters_.end()) {
        // The same outlet still closes a cycle: its running state carries over.
        limiters_.push_back(std::move(*spare));
        spareLimiters_.erase(spare);
        return;
    }
    limiters_.push_back(std::make_unique<OutletLimiter>(s, o));
}

void SGDynSigContext::processBlock() {
    std::lock_guard<SGMutex> hold(mutex_);
    runSchedule();
    for (auto& limiter : limiters_) limiter->process(limiter->pipe->outletSignal(limiter->outlet));
    if (isClockRunning())
        setClockPosition(clockPosition() + static_cast<double>(SGBlockSize) / samplesPerTick());
}

void SGDynSigContext::runSchedule() {
    // With nothing to share out the workers would only cost a hand-off.
    if (!pool_ || schedule_.sharedTaskCount() <= 1) {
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
