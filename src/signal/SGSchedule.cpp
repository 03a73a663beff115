// SPDX-License-Identifier: GPL-3.0-or-later
#include "signal/SGSchedule.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>
#include <unordered_map>
#include <utility>

namespace {

using Edges = std::vector<std::vector<std::int32_t>>;

// Every edge of the pipe graph points forward in the update list: a reader comes after the
// writer it reads, a feedback reader comes before the writer it must beat, and the pipes bound
// to the driving thread follow one another.
Edges pipeEdges(const std::vector<SGDynSigPipe*>& list) {
    std::unordered_map<const SGDynSigPipe*, std::int32_t> position;
    for (std::size_t i = 0; i < list.size(); ++i)
        position.emplace(list[i], static_cast<std::int32_t>(i));
    Edges after(list.size());
    std::int32_t lastBound = -1;
    for (std::int32_t b = 0; b < static_cast<std::int32_t>(list.size()); ++b) {
        const SGDynSigPipe* p = list[static_cast<std::size_t>(b)];
        auto dependOn = [&](const SGDynSigPipe* source) {
            auto found = position.find(source);
            if (found == position.end() || found->second == b) return;
            const std::int32_t a = found->second;
            if (a < b)
                after[static_cast<std::size_t>(a)].push_back(b);
            else
                after[static_cast<std::size_t>(b)].push_back(a);
        };
        for (int i = 0; i < p->inletCount(); ++i)
            for (const auto& ref : p->inlet(i).refs) dependOn(ref.pipe);
        // Note connections order their ends as signal connections do.
        for (int i = 0; i < p->noteInletCount(); ++i)
            for (const auto& ref : p->noteInlet(i).refs) dependOn(ref.pipe);
        if (!p->isSelfContained()) {
            if (lastBound >= 0) after[static_cast<std::size_t>(lastBound)].push_back(b);
            lastBound = b;
        }
    }
    return after;
}

// The longest chain of dependencies leading to each pipe. Pipes of one level never depend on
// one another, directly or not, so any of them may be merged into one step without a cycle.
std::vector<std::int32_t> levels(const Edges& after) {
    std::vector<std::int32_t> level(after.size(), 0);
    for (std::size_t a = 0; a < after.size(); ++a)
        for (std::int32_t b : after[a])
            level[static_cast<std::size_t>(b)] =
                std::max(level[static_cast<std::size_t>(b)], level[a] + 1);
    return level;
}

// Self-contained pipes of one kind on one level go together, up to sixteen, in list order:
// sixteen sines interleaved in one loop measured faster than eight.
std::vector<std::vector<std::int32_t>> groupIntoSteps(const std::vector<SGDynSigPipe*>& list,
                                                      const std::vector<std::int32_t>& level,
                                                      std::vector<std::int32_t>& stepOf) {
    std::vector<std::vector<std::int32_t>> members;
    std::map<std::pair<SGDynSigPipe::BatchProcess, std::int32_t>, std::int32_t> open;
    stepOf.assign(list.size(), 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const SGDynSigPipe* p = list[i];
        SGDynSigPipe::BatchProcess batch = p->isSelfContained() ? p->batchProcess() : nullptr;
        std::int32_t s = -1;
        if (batch) {
            auto it = open.find({batch, level[i]});
            if (it != open.end() &&
                members[static_cast<std::size_t>(it->second)].size() < SGSchedule::kMaxBatch)
                s = it->second;
        }
        if (s < 0) {
            s = static_cast<std::int32_t>(members.size());
            members.emplace_back();
            if (batch) open[{batch, level[i]}] = s;
        }
        members[static_cast<std::size_t>(s)].push_back(static_cast<std::int32_t>(i));
        stepOf[i] = s;
    }
    return members;
}

}  // namespace

void SGSchedule::build(const std::vector<SGDynSigPipe*>& list, int threads) {
    const Edges after = pipeEdges(list);
    const std::vector<std::int32_t> level = levels(after);
    std::vector<std::int32_t> stepOf;
    const auto members = groupIntoSteps(list, level, stepOf);
    const std::size_t count = members.size();

    Edges stepAfter(count);
    for (std::size_t a = 0; a < after.size(); ++a)
        for (std::int32_t b : after[a])
            stepAfter[static_cast<std::size_t>(stepOf[a])].push_back(
                stepOf[static_cast<std::size_t>(b)]);
    std::vector<std::int32_t> waiting(count, 0);
    for (auto& next : stepAfter) {
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        for (std::int32_t b : next) ++waiting[static_cast<std::size_t>(b)];
    }
    const std::vector<std::int32_t> dependencies = waiting;

    // Kahn's order, taking the ready step that comes first in the update list: without batches
    // that is the update list itself, so one thread runs the pipes exactly as before.
    std::vector<std::int32_t> order;
    std::vector<std::int32_t> rank(count, 0);
    std::priority_queue<std::int32_t, std::vector<std::int32_t>, std::greater<>> ready;
    for (std::size_t s = 0; s < count; ++s)
        if (waiting[s] == 0) ready.push(static_cast<std::int32_t>(s));
    while (!ready.empty()) {
        const std::int32_t s = ready.top();
        ready.pop();
        rank[static_cast<std::size_t>(s)] = static_cast<std::int32_t>(order.size());
        order.push_back(s);
        for (std::int32_t b : stepAfter[static_cast<std::size_t>(s)])
            if (--waiting[static_cast<std::size_t>(b)] == 0) ready.push(b);
    }

    steps_.clear();
    pipes_.clear();
    successors_.clear();
    stepOfPipe_.clear();
    sharedSteps_ = 0;
    std::vector<std::int32_t> stepLevel;
    for (std::int32_t s : order) {
        const auto& m = members[static_cast<std::size_t>(s)];
        stepLevel.push_back(level[static_cast<std::size_t>(m.front())]);
        Step step;
        step.firstPipe = static_cast<std::int32_t>(pipes_.size());
        step.pipeCount = static_cast<std::int32_t>(m.size());
        for (std::int32_t i : m) {
            pipes_.push_back(list[static_cast<std::size_t>(i)]);
            stepOfPipe_.push_back(static_cast<std::int32_t>(steps_.size()));
        }
        step.firstSuccessor = static_cast<std::int32_t>(successors_.size());
        for (std::int32_t b : stepAfter[static_cast<std::size_t>(s)])
            successors_.push_back(rank[static_cast<std::size_t>(b)]);
        step.successorCount = static_cast<std::int32_t>(successors_.size()) - step.firstSuccessor;
        step.dependencyCount = dependencies[static_cast<std::size_t>(s)];
        SGDynSigPipe* first = pipes_[static_cast<std::size_t>(step.firstPipe)];
        step.onDrivingThread = !first->isSelfContained();
        if (step.pipeCount > 1) step.batch = first->batchProcess();
        if (!step.onDrivingThread) ++sharedSteps_;
        steps_.push_back(step);
    }
    buildTasks(stepLevel, threads);
}

SGDynSigPipe* SGSchedule::dropPipe(std::int32_t position) {
    if (position < 0 || position >= pipeCount()) return nullptr;
    Step& step = steps_[static_cast<std::size_t>(stepOfPipe_[static_cast<std::size_t>(position)])];
    const std::int32_t last = step.firstPipe + step.pipeCount - 1;
    if (position > last || step.pipeCount == 0) return nullptr;
    std::swap(pipes_[static_cast<std::size_t>(position)], pipes_[static_cast<std::size_t>(last)]);
    --step.pipeCount;
    return position == last ? nullptr : pipes_[static_cast<std::size_t>(position)];
}

void SGSchedule::buildTasks(const std::vector<std::int32_t>& stepLevel, int threads) {
    tasks_.clear();
    taskSteps_.clear();
    taskSuccessors_.clear();
    sharedTasks_ = 0;
    threads = std::max(threads, 1);
    homeTasks_.assign(static_cast<std::size_t>(threads), 0);
    const std::int32_t count = stepCount();
    std::map<std::int32_t, std::vector<std::int32_t>> byLevel;
    for (std::int32_t s = 0; s < count; ++s)
        byLevel[stepLevel[static_cast<std::size_t>(s)]].push_back(s);

    // Every dependency leads to a higher level, so tasks made level by level come in an order
    // that respects them.
    std::vector<std::int32_t> taskOf(static_cast<std::size_t>(count), 0);
    auto open = [&](bool bound, std::int32_t home) {
        Task t;
        t.firstStep = static_cast<std::int32_t>(taskSteps_.size());
        t.onDrivingThread = bound;
        t.home = home;
        if (!bound) {
            ++sharedTasks_;
            ++homeTasks_[static_cast<std::size_t>(home)];
        }
        tasks_.push_back(t);
    };
    auto put = [&](std::int32_t s) {
        taskSteps_.push_back(s);
        ++tasks_.back().stepCount;
        taskOf[static_cast<std::size_t>(s)] = static_cast<std::int32_t>(tasks_.size()) - 1;
    };
    for (const auto& [lv, stepsOfLevel] : byLevel) {
        std::int64_t total = 0;
        std::int32_t sharedCount = 0;
        for (std::int32_t s : stepsOfLevel) {
            if (step(s).onDrivingThread) {
                open(true, 0);
                put(s);
            } else {
                total += step(s).pipeCount;
                ++sharedCount;
            }
        }
        // The pipe count stands for the cost: the pipes of one level are mostly of one kind.
        const std::int64_t parts =
            std::min<std::int64_t>(sharedCount, std::int64_t(threads) * kTasksPerThread);
        std::int64_t done = 0, part = 0;
        bool filling = false;
        for (std::int32_t s : stepsOfLevel) {
            if (step(s).onDrivingThread) continue;
            if (!filling) open(false, static_cast<std::int32_t>(part * threads / parts));
            filling = true;
            put(s);
            done += step(s).pipeCount;
            if (done * parts >= total * (part + 1)) {
                filling = false;
                ++part;
            }
        }
    }

    Edges taskAfter(tasks_.size());
    for (std::int32_t s = 0; s < count; ++s) {
        const Step& st = step(s);
        const std::int32_t* next = successorsOf(st);
        for (std::int32_t k = 0; k < st.successorCount; ++k)
            taskAfter[static_cast<std::size_t>(taskOf[static_cast<std::size_t>(s)])].push_back(
                taskOf[static_cast<std::size_t>(next[k])]);
    }
    for (std::size_t t = 0; t < tasks_.size(); ++t) {
        auto& next = taskAfter[t];
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        tasks_[t].firstSuccessor = static_cast<std::int32_t>(taskSuccessors_.size());
        tasks_[t].successorCount = static_cast<std::int32_t>(next.size());
        for (std::int32_t b : next) {
            taskSuccessors_.push_back(b);
            ++tasks_[static_cast<std::size_t>(b)].dependencyCount;
        }
    }
}

void SGSchedule::runTask(int t) const {
    const Task& task = tasks_[static_cast<std::size_t>(t)];
    const std::int32_t* s = stepsOf(task);
    for (std::int32_t k = 0; k < task.stepCount; ++k) runStep(s[k]);
}

namespace {

// The note inlet's sources merged in frame order, connection order on a tie. Audio thread.
void mergeNoteInlet(SGDynSigPipe::NoteInlet& in) {
    const SGNoteBlock* parts[SGDynSigPipe::kMaxNoteSources];
    const std::size_t n = std::min(in.refs.size(), std::size_t(SGDynSigPipe::kMaxNoteSources));
    for (std::size_t r = 0; r < n; ++r)
        parts[r] = &in.refs[r].pipe->noteOutletEvents(in.refs[r].outlet);
    in.mergingBlock->assignMerge(parts, static_cast<int>(n));
}

// The inlet's sources added in connection order, a batch of them at a time. Audio thread.
void sumInlet(SGDynSigPipe::Inlet& in) {
    constexpr std::size_t kBatch = 64;
    const float* parts[kBatch];
    const auto& refs = in.refs;
    SGSignal& sum = *in.summingBlock;
    for (std::size_t first = 0; first < refs.size(); first += kBatch) {
        const std::size_t n = std::min(kBatch, refs.size() - first);
        for (std::size_t r = 0; r < n; ++r)
            parts[r] = refs[first + r].pipe->outletSignal(refs[first + r].outlet).samples();
        if (first == 0)
            sum.assignSum(parts, static_cast<int>(n));
        else
            sum.addAll(parts, static_cast<int>(n));
    }
}

}  // namespace

void SGSchedule::runStep(int s) const {
    const Step& step = steps_[static_cast<std::size_t>(s)];
    SGDynSigPipe* const* pipes = pipesOf(step);
    for (std::int32_t k = 0; k < step.pipeCount; ++k)
        for (SGDynSigPipe::Inlet* in : pipes[k]->summingInlets()) sumInlet(*in);
    // A processor only adds the events of this block to its note outlets.
    for (std::int32_t k = 0; k < step.pipeCount; ++k) {
        SGDynSigPipe* p = pipes[k];
        for (SGDynSigPipe::NoteInlet* in : p->mergingNoteInlets()) mergeNoteInlet(*in);
        for (int j = 0; j < p->noteOutletCount(); ++j) p->noteOutletEvents(j).clear();
    }
    if (step.pipeCount == 0) return;
    if (step.batch) {
        step.batch(pipes, step.pipeCount);
    } else {
        for (std::int32_t k = 0; k < step.pipeCount; ++k) pipes[k]->process();
    }
    // Whatever a processor's values drove it to, no consumer, device or file ever reads
    // not-a-number or infinity: such samples become silence here, and the processor starts
    // again from finite state at its next block.
    for (std::int32_t k = 0; k < step.pipeCount; ++k) {
        SGDynSigPipe* p = pipes[k];
        bool spoilt = false;
        for (int j = 0; j < p->outletCount(); ++j)
            spoilt = p->outletSignal(j).silenceNonFinite() || spoilt;
        if (spoilt) p->forgetNonFiniteState();
    }
}

void SGSchedule::runSerially() const {
    for (int s = 0; s < stepCount(); ++s) runStep(s);
}
