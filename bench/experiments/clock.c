/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* clock.c - this core's clock, timed from a chain of 2 * 10^9 dependent
   integer additions (one cycle each): the virtual machine reports no cycle
   counter (perf stat: cycles not supported).  Not built by the project:
     gcc -O2 bench/experiments/clock.c -o /tmp/clock && taskset -c 7 /tmp/clock */
#include <stdio.h>
#include <time.h>
int main() {
    struct timespec a, b;
    long n = 2000000000;
    clock_gettime(CLOCK_MONOTONIC, &a);
    __asm__ volatile("1: add $1,%%rax\n add $1,%%rax\n add $1,%%rax\n add $1,%%rax\n sub $4,%0\n jnz 1b"
                     : "+r"(n)::"rax");
    clock_gettime(CLOCK_MONOTONIC, &b);
    double ns = (b.tv_sec - a.tv_sec) * 1e9 + (b.tv_nsec - a.tv_nsec);
    printf("%.3f GHz\n", 2e9 / ns);
}
