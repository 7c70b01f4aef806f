/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* What the consumers check, in C and in C++.
 *
 * 2^(0x1.4fab5ep-3) lies 0.50044 ulp above 0x1.1ecccap+0, just past the
 * midpoint to 0x1.1eccccp+0: a correctly rounded exp2f (the platform's, and
 * the compiler's constant folding) gives 0x3f8f6666, this library
 * 0x3f8f6665 (0.50044 ulp away).  A call that reaches the library,
 * with a variable or with a constant argument, returns the latter. */
#ifndef EXP2F_CONSUMER_CHECK_H
#define EXP2F_CONSUMER_CHECK_H

#define CONSUMER_ARG 0x1.4fab5ep-3f
#define CONSUMER_LIBRARY_BITS 0x3f8f6665u /* this library */
#define CONSUMER_ROUNDED_BITS 0x3f8f6666u /* the correctly rounded value */

#endif
