// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/VTTerminalProgress.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/KDFileReplacement.h"

namespace {

// The signal that asked the render to stop, 0 while none has. Set from a handler on whichever
// thread the kernel picked, read by the render between chunks.
std::atomic<int> requestedStop{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void onStopSignal(int signal) {
    int none = 0;
    if (requestedStop.compare_exchange_strong(none, signal)) return;
    // Asked again: the program ends at once, as the signal ends it by default, without leaving
    // the half-written file beside the one it was to replace.
    KDFileReplacement::removePendingFromSignalHandler();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

VTTerminalProgress::VTTerminalProgress(std::FILE* stream, bool drawBar)
    : stream_(stream), drawBar_(drawBar) {
    requestedStop.store(0);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // The render's file writes go on where a signal broke into them.
    action.sa_flags = SA_RESTART;
    for (std::size_t k = 0; k < std::size(kStopSignals); ++k) {
        Previous& previous = previous_[k];
        previous.saved = ::sigaction(kStopSignals[k], nullptr, &previous.action) == 0;
        // A signal the caller chose to ignore (nohup's hang-up) stays ignored.
        if (previous.saved && previous.action.sa_handler == SIG_IGN) continue;
        ::sigaction(kStopSignals[k], &action, nullptr);
    }
}

VTTerminalProgress::~VTTerminalProgress() {
    for (std::size_t k = 0; k < std::size(kStopSignals); ++k)
        if (previous_[k].saved) ::sigaction(kStopSignals[k], &previous_[k].action, nullptr);
}

void VTTerminalProgress::requestCancel() {
    int none = 0;
    requestedStop.compare_exchange_strong(none, SIGINT);
}

bool VTTerminalProgress::cancelRequested() const { return requestedStop.load() != 0; }

int VTTerminalProgress::stopSignal() { return requestedStop.load(); }

void VTTerminalProgress::begin(const std::string&) {
    progress_ = 0.0f;
    label_.clear();
}

void VTTerminalProgress::setLines(const std::string& first, const std::string& second) {
    label_ = second.empty() ? first : first + " " + second;
    if (drawBar_) {
        draw();
    } else {
        std::fprintf(stream_, "%s\n", label_.c_str());
        std::fflush(stream_);
    }
}

void VTTerminalProgress::setProgress(float progress) {
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    if (drawBar_) draw();
}

void VTTerminalProgress::end() {
    if (drawBar_ && drawn_) std::fputc('\n', stream_);
    drawn_ = false;
    std::fflush(stream_);
}

std::string VTTerminalProgress::barText(float progress) {
    progress = std::clamp(progress, 0.0f, 1.0f);
    const int filled = static_cast<int>(std::floor(progress * kBarCells));
    const int percent = static_cast<int>(std::floor(progress * 100.0f));
    char tail[8];
    std::snprintf(tail, sizeof tail, "] %3d%%", percent);
    std::string bar = "[";
    bar.append(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarCells - filled), '.');
    bar.append(tail);
    return bar;
}

void VTTerminalProgress::draw() {
    // Back to the start of the line and clear it: the label can get shorter.
    std::fprintf(stream_, "\r\033[K%s %s", barText(progress_).c_str(), label_.c_str());
    std::fflush(stream_);
    drawn_ = true;
}
