// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "signal/SGDynSigPipe.h"

// The update list cut into steps that may run side by side. A step is one pipe, or up to
// sixteen self-contained pipes of one kind that run through their kind's batch routine. Step B
// depends on step A when B reads an outlet A writes and A comes first in the update list, or
// when B reads, in the same block, an outlet that A writes later (a feedback connection: B must
// see the last block's value before A overwrites it). Pipes that are not self-contained keep
// their relative order, each depending on the one before, and run on the driving thread.
//
// The threads hand out tasks, not steps: a step may take a microsecond, and every hand-off
// costs a few atomic operations on lines the other core holds. The shared steps of one level
// (the longest chain of dependencies before them) never depend on one another, so they are cut
// into a few tasks of about equal cost, kTasksPerThread for each thread: few enough that the
// hand-off is cheap, enough that a thread that starts late leaves work to the others. A step
// bound to the driving thread is a task of its own. Which thread runs a step never changes its
// result, and every inlet is summed in its connections' order, so any number of threads
// gives the serial order's results bit for bit.
//
// Each shared task has a home thread, which runs it unless it falls behind: a level's tasks go
// to the threads in equal stretches of the update list, the same stretches on every level and
// in every block. A delay's ring or a reverb's lines then stay in one core's cache from block
// to block, and a chain of pipes (a generator, the effect it feeds) stays on one core; moving
// them between cores every block made the work itself up to twice as slow.
//
// Built on the editing thread without the context's lock, then swapped in under it; read by the
// audio threads.
class SGSchedule {
public:
    static constexpr int kMaxBatch = 16;

    struct Step {
        std::int32_t firstPipe = 0;
        std::int32_t pipeCount = 0;
        std::int32_t firstSuccessor = 0;
        std::int32_t successorCount = 0;
        // The number of distinct steps that must be done before this one starts.
        std::int32_t dependencyCount = 0;
        // Runs on the thread that drives the block, never on a worker.
        bool onDrivingThread = false;
        SGDynSigPipe::BatchProcess batch = nullptr;  // null: each pipe's own process()
    };

    static constexpr int kTasksPerThread = 2;

    // Steps handed to one thread at a time. Successors and counts are in tasks.
    struct Task {
        std::int32_t firstStep = 0;  // into the task's list of step indices
        std::int32_t stepCount = 0;
        std::int32_t firstSuccessor = 0;
        std::int32_t successorCount = 0;
        std::int32_t dependencyCount = 0;
        bool onDrivingThread = false;
        // The thread that runs it first: 0 is the driving thread, 1 to homeCount() - 1 the
        // workers.
        std::int32_t home = 0;
    };

    // Editing thread, on a schedule no block runs: derives the steps from the update list, and
    // the tasks for `threads` threads.
    void build(const std::vector<SGDynSigPipe*>& updateList, int threads = 1);
    // Editing thread, lock held, no block running: the pipe at `position` in the pipe array
    // (pipesOf) is no longer run. Its step keeps its other pipes, the order of a batch's lanes
    // aside, and every dependency, which only holds back what stays. Returns the pipe moved into
    // `position`, or null.
    SGDynSigPipe* dropPipe(std::int32_t position);
    int pipeCount() const { return static_cast<int>(pipes_.size()); }
    SGDynSigPipe* pipe(int position) const { return pipes_[static_cast<std::size_t>(position)]; }

    // The steps in an order in which running them one after another respects every
    // dependency: the update list's own order wherever no batch changes it.
    const std::vector<Step>& steps() const { return steps_; }
    int stepCount() const { return static_cast<int>(steps_.size()); }
    const Step& step(int s) const { return steps_[static_cast<std::size_t>(s)]; }
    SGDynSigPipe* const* pipesOf(const Step& s) const { return pipes_.data() + s.firstPipe; }
    const std::int32_t* successorsOf(const Step& s) const {
        return successors_.data() + s.firstSuccessor;
    }
    // Steps that may run on a worker (not bound to the driving thread).
    int sharedStepCount() const { return sharedSteps_; }

    // In an order that respects every dependency between them.
    int taskCount() const { return static_cast<int>(tasks_.size()); }
    const Task& task(int t) const { return tasks_[static_cast<std::size_t>(t)]; }
    const std::int32_t* stepsOf(const Task& t) const { return taskSteps_.data() + t.firstStep; }
    const std::int32_t* successorsOf(const Task& t) const {
        return taskSuccessors_.data() + t.firstSuccessor;
    }
    int sharedTaskCount() const { return sharedTasks_; }
    // The threads the tasks were cut for, and how many shared tasks each is home to.
    int homeCount() const { return static_cast<int>(homeTasks_.size()); }
    int sharedTasksAt(int home) const { return homeTasks_[static_cast<std::size_t>(home)]; }

    // Audio thread: one step, summing inlets first and silencing non-finite outlets after.
    void runStep(int s) const;
    // Audio thread: a task's steps, in order.
    void runTask(int t) const;
    // Audio thread: every step in order on the calling thread.
    void runSerially() const;

private:
    std::vector<Step> steps_;
    std::vector<SGDynSigPipe*> pipes_;
    std::vector<std::int32_t> successors_;
    // The step of each entry of pipes_.
    std::vector<std::int32_t> stepOfPipe_;
    int sharedSteps_ = 0;

    void buildTasks(const std::vector<std::int32_t>& stepLevel, int threads);

    std::vector<Task> tasks_;
    std::vector<std::int32_t> taskSteps_;
    std::vector<std::int32_t> taskSuccessors_;
    int sharedTasks_ = 0;
    std::vector<std::int32_t> homeTasks_;
};
