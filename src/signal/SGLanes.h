// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Vectors of four lanes for running four instances of one processor side by side, one
// instance per lane. They are GCC vector types, so the lane code is written once with the
// ordinary operators and the scalar code's step functions (templates over float and double)
// serve both: each lane then does the very operations of the scalar code in the same order,
// and its results are bit for bit the scalar ones. No operation here fuses a multiply and an
// add, and no lane code may use one.
//
// The double vectors are 256 bits wide: plain x86-64 splits them into two SSE2 halves, and the
// routines marked SG_LANE_ROUTINE get a second, AVX2 build that the loader picks on processors
// that have it (only AVX2, not FMA, so the arithmetic stays the same). Sanitizer builds keep
// the plain build alone: the loader runs the clones' resolver before a sanitizer's runtime is
// ready (ThreadSanitizer's crashes there), and both builds give the same bits anyway.
// Every function that takes or gives these vectors is inline and never crosses a library's
// interface, so GCC's note that 32-byte vectors are passed differently with AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

using SGLaneF = float __attribute__((vector_size(16)));
using SGLaneD = double __attribute__((vector_size(32)));
using SGLaneI = std::int32_t __attribute__((vector_size(16)));

constexpr int SGLaneCount = 4;

#if defined(__x86_64__) && !defined(__clang__) && !defined(VANTREL_SANITIZED)
#define SG_LANE_ROUTINE __attribute__((target_clones("avx2", "default")))
#else
#define SG_LANE_ROUTINE
#endif

// Widening and rounding, the same operation whether on one value or on four lanes: the scalar
// code converts float to double exactly and rounds double to float to nearest, as the vector
// conversions do.
inline double sgWiden(float v) { return v; }
inline float sgNarrow(double v) { return static_cast<float>(v); }
inline double sgWiden(std::int32_t v) { return v; }
// The widenings are written lane by lane: GCC turns that into the one 256-bit conversion in an
// AVX2 build, where __builtin_convertvector splits it in two halves and joins them again.
inline SGLaneD sgWiden(SGLaneF v) {
    return SGLaneD{sgWiden(v[0]), sgWiden(v[1]), sgWiden(v[2]), sgWiden(v[3])};
}
inline SGLaneF sgNarrow(const SGLaneD& v) { return __builtin_convertvector(v, SGLaneF); }
inline SGLaneD sgWiden(SGLaneI v) {
    return SGLaneD{sgWiden(v[0]), sgWiden(v[1]), sgWiden(v[2]), sgWiden(v[3])};
}

// A struct made only of E (float or double) members, gathered from four instances into the
// same struct made of lanes V, member by member; and back, to the instances not null.
template <template <class> class S, class E, class V>
S<V> sgGather(const S<E>* const* each) {
    constexpr std::size_t n = sizeof(S<E>) / sizeof(E);
    static_assert(sizeof(S<E>) == n * sizeof(E) && sizeof(S<V>) == n * sizeof(V));
    V lanes[n];
    for (int k = 0; k < SGLaneCount; ++k) {
        E one[n];
        std::memcpy(one, each[k], sizeof one);
        for (std::size_t j = 0; j < n; ++j) lanes[j][k] = one[j];
    }
    S<V> out;
    std::memcpy(static_cast<void*>(&out), lanes, sizeof lanes);
    return out;
}

template <template <class> class S, class E, class V>
void sgScatter(const S<V>& lanes, S<E>* const* each) {
    constexpr std::size_t n = sizeof(S<E>) / sizeof(E);
    static_assert(sizeof(S<E>) == n * sizeof(E) && sizeof(S<V>) == n * sizeof(V));
    V in[n];
    std::memcpy(in, static_cast<const void*>(&lanes), sizeof in);
    for (int k = 0; k < SGLaneCount; ++k) {
        if (!each[k]) continue;
        E one[n];
        for (std::size_t j = 0; j < n; ++j) one[j] = in[j][k];
        std::memcpy(static_cast<void*>(each[k]), one, sizeof one);
    }
}

// Four vectors of four samples each turned round: lane k of the results holds the four
// samples that lane k had in order, so that four instances' outputs (or inputs) move as whole
// vectors instead of one float at a time.
inline void sgTranspose(SGLaneF& a, SGLaneF& b, SGLaneF& c, SGLaneF& d) {
    const SGLaneF ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const SGLaneF cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const SGLaneF ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const SGLaneF cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(ab01, cd01, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7);
    c = __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5);
    d = __builtin_shufflevector(ab23, cd23, 2, 3, 6, 7);
}

// Samples i to i + 3 of each lane's block: v[j] holds sample i + j of every lane.
inline void sgLoadLanes(const float* const* in, std::uint32_t i, SGLaneF (&v)[SGLaneCount]) {
    for (int k = 0; k < SGLaneCount; ++k) std::memcpy(&v[k], in[k] + i, sizeof v[k]);
    sgTranspose(v[0], v[1], v[2], v[3]);
}

// Stores v[j], sample i + j of every lane, into each lane's block.
inline void sgStoreLanes(const SGLaneF (&v)[SGLaneCount], float* const* out, std::uint32_t i) {
    SGLaneF t[SGLaneCount] = {v[0], v[1], v[2], v[3]};
    sgTranspose(t[0], t[1], t[2], t[3]);
    for (int k = 0; k < SGLaneCount; ++k) std::memcpy(out[k] + i, &t[k], sizeof t[k]);
}
