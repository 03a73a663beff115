// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// x rounded to the nearest float and widened again, (double)static_cast<float>(x), in a form
// the compiler keeps. GCC 12's vectoriser packs two such round trips whose results are stored
// side by side into one vector narrowing and one vector widening, and a later pass takes that
// pair for a no-op and drops both: the values keep the bits the rounding should have removed,
// and a render differs from the written arithmetic. The empty asm makes the float a value the
// vectoriser cannot pack; the scalar conversions are what the code does anyway.
// tools/find-dropped-roundings.py lists the places where the vectoriser still makes the pair.
inline double sgRoundToFloat(double x) {
    float f = static_cast<float>(x);
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __asm__("" : "+x"(f));
#elif defined(__GNUC__) && defined(__aarch64__)
    __asm__("" : "+w"(f));
#elif defined(__GNUC__)
    __asm__("" : "+m"(f));
#endif
    return f;
}
