// SPDX-License-Identifier: GPL-3.0-or-later
#include "contraptions/VTInstanceNumberer.h"

int VTInstanceNumberer::next() {
    // Walk the run of taken numbers that starts at the hint; the first gap is the answer.
    int n = lowestFree_;
    for (auto it = used_.lower_bound(n); it != used_.end() && *it == n; ++it) {
        if (n == kMaxNumber) return 0;
        ++n;
    }
    used_.insert(n);
    lowestFree_ = n + 1;
    return n;
}

bool VTInstanceNumberer::isFree(int n) const { return inRange(n) && used_.count(n) == 0; }

void VTInstanceNumberer::take(int n) {
    if (inRange(n)) used_.insert(n);
}

void VTInstanceNumberer::release(int n) {
    if (!inRange(n) || used_.erase(n) == 0) return;
    if (n < lowestFree_) lowestFree_ = n;
}

bool VTInstanceNumberer::isFull() const {
    return used_.size() >= static_cast<std::size_t>(kMaxNumber);
}
