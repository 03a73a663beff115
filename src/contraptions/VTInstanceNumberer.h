// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <set>

// The pool of instance numbers of one contraption kind. Every number an instance name can end
// in (one to nine digits after "_", so 1 ... 999999999) can be recorded, so a patch may hold
// any count of one kind and every stored name keeps its number.
//
// The numbers in use are kept as a sorted set with a hint below which every number is taken,
// so handing out numbers one after another (a large document read, the "New" menu) stays
// cheap however many there are.
class VTInstanceNumberer {
public:
    static constexpr int kMaxNumber = 999999999;

    // The lowest free number, now taken; 0 (and nothing taken) when all are in use.
    int next();
    // Numbers outside 1 ... kMaxNumber are never free and never recorded.
    bool isFree(int n) const;
    void take(int n);
    void release(int n);
    bool isFull() const;
    static bool inRange(int n) { return n >= 1 && n <= kMaxNumber; }

private:
    std::set<int> used_;
    int lowestFree_ = 1;  // every number below it is in use
};
