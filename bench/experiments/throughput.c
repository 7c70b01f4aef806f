/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* throughput.c - throughput of single AVX2 instructions on this core: eight
   independent instructions per iteration, 10^8 iterations, in ns per
   instruction (times the clock that clock.c measures in the same minute:
   cycles per instruction).  Not built by the project:
     gcc -O1 bench/experiments/throughput.c -o /tmp/throughput && taskset -c 7 /tmp/throughput */
#include <stdio.h>
#include <time.h>
/* Times short unrolled runs of x86 vector instructions and prints one line of cost for each. Every
   LOOP in main expands to its own block: it reads the clock through now, runs an inline-assembly
   countdown of N rounds, reads the clock again and divides the difference by the rounds and by
   eight. The blocks run one after another in source order, and the last three mix two kinds of
   instruction to show whether these compete for the same execution resources. The results are
   plain times, so they compare only while the core's clock rate stays the same. */
static double now() {
    struct timespec a;
    /* The monotonic clock is not moved when the wall clock is set, so the difference of two
       readings is a true interval. */
    clock_gettime(CLOCK_MONOTONIC, &a);
    /* The product with 1e9 makes the sum a double, which holds whole nanoseconds exactly up to
       2^53, about 104 days; beyond that the rounding is still tiny beside a loop of 10^8 rounds. */
    return a.tv_sec * 1e9 + a.tv_nsec;
}
/* Long, like the counter n that it initialises. It must stay above zero: the loop tests at its
   end, so a start of 0 would wrap round instead of stopping. */
#define N 100000000L
/* The body must hold exactly eight instructions, since the 8 in the division is fixed, and must
   end in a newline, since dec is pasted straight after it. For example, 4e8 ns over 10^8 rounds is
   4 ns a round, printed as 0.500. The numeric label 1 may be defined again in each expansion,
   where a named one would clash. n is a read-write operand because dec counts it down to zero. */
#define LOOP(name, body)                                                                                            \
    {                                                                                                               \
        long n = N;                                                                                                 \
        double t = now();                                                                                           \
        __asm__ volatile("1:\n" body "dec %0\n jnz 1b"                                                              \
                         : "+r"(n)                                                                                  \
                         :                                                                                          \
                         : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", \
                           "xmm11", "memory");                                                                      \
        t = now() - t;                                                                                              \
        printf("%-28s %.3f ns per instruction\n", name, t / N / 8);                                                 \
    }
/* The assembly text names this symbol directly, so it needs external linkage and this exact name;
   the compiler cannot see those uses. The loads take 16 bytes at offsets 0, 16, 32 and 48, which
   the alignment keeps within one 64-byte cache line. */
float buf[64] __attribute__((aligned(64)));
/* The instructions are emitted as text, so no -mavx2 or -mfma is needed to build, but the
   processor must have AVX2 and FMA. vfmadd231pd also reads its destination, so each of its
   registers carries a chain from round to round, and a round that contains it takes at least one
   such latency. */
int main() {
    __asm__ volatile("vxorps %%ymm0,%%ymm0,%%ymm0\n vxorps %%ymm1,%%ymm1,%%ymm1" ::: "xmm0", "xmm1");
    /* Operands are in AT&T order, destination last: registers 0 and 1 are only read and 2 to 9
       only written, so no instruction waits for another's result. */
    LOOP("vpermd ymm",
         "vpermd %%ymm0,%%ymm1,%%ymm2\n vpermd %%ymm0,%%ymm1,%%ymm3\n vpermd %%ymm0,%%ymm1,%%ymm4\n vpermd "
         "%%ymm0,%%ymm1,%%ymm5\n vpermd %%ymm0,%%ymm1,%%ymm6\n vpermd %%ymm0,%%ymm1,%%ymm7\n vpermd "
         "%%ymm0,%%ymm1,%%ymm8\n vpermd %%ymm0,%%ymm1,%%ymm9\n")
    LOOP("vfmadd231pd ymm",
         "vfmadd231pd %%ymm0,%%ymm1,%%ymm2\n vfmadd231pd %%ymm0,%%ymm1,%%ymm3\n vfmadd231pd %%ymm0,%%ymm1,%%ymm4\n "
         "vfmadd231pd %%ymm0,%%ymm1,%%ymm5\n vfmadd231pd %%ymm0,%%ymm1,%%ymm6\n vfmadd231pd %%ymm0,%%ymm1,%%ymm7\n "
         "vfmadd231pd %%ymm0,%%ymm1,%%ymm8\n vfmadd231pd %%ymm0,%%ymm1,%%ymm9\n")
    LOOP("vaddpd ymm",
         "vaddpd %%ymm0,%%ymm1,%%ymm2\n vaddpd %%ymm0,%%ymm1,%%ymm3\n vaddpd %%ymm0,%%ymm1,%%ymm4\n vaddpd "
         "%%ymm0,%%ymm1,%%ymm5\n vaddpd %%ymm0,%%ymm1,%%ymm6\n vaddpd %%ymm0,%%ymm1,%%ymm7\n vaddpd "
         "%%ymm0,%%ymm1,%%ymm8\n vaddpd %%ymm0,%%ymm1,%%ymm9\n")
    LOOP("vcvtpd2ps ymm->xmm",
         "vcvtpd2ps %%ymm0,%%xmm2\n vcvtpd2ps %%ymm0,%%xmm3\n vcvtpd2ps %%ymm0,%%xmm4\n vcvtpd2ps %%ymm0,%%xmm5\n "
         "vcvtpd2ps %%ymm0,%%xmm6\n vcvtpd2ps %%ymm0,%%xmm7\n vcvtpd2ps %%ymm0,%%xmm8\n vcvtpd2ps %%ymm0,%%xmm9\n")
    LOOP("vcvtps2pd mem->ymm",
         "vcvtps2pd buf(%%rip),%%ymm2\n vcvtps2pd buf+16(%%rip),%%ymm3\n vcvtps2pd buf+32(%%rip),%%ymm4\n vcvtps2pd "
         "buf+48(%%rip),%%ymm5\n vcvtps2pd buf(%%rip),%%ymm6\n vcvtps2pd buf+16(%%rip),%%ymm7\n vcvtps2pd "
         "buf+32(%%rip),%%ymm8\n vcvtps2pd buf+48(%%rip),%%ymm9\n")
    LOOP("vpaddd ymm",
         "vpaddd %%ymm0,%%ymm1,%%ymm2\n vpaddd %%ymm0,%%ymm1,%%ymm3\n vpaddd %%ymm0,%%ymm1,%%ymm4\n vpaddd "
         "%%ymm0,%%ymm1,%%ymm5\n vpaddd %%ymm0,%%ymm1,%%ymm6\n vpaddd %%ymm0,%%ymm1,%%ymm7\n vpaddd "
         "%%ymm0,%%ymm1,%%ymm8\n vpaddd %%ymm0,%%ymm1,%%ymm9\n")
    LOOP("vshufps ymm",
         "vshufps $0x88,%%ymm0,%%ymm1,%%ymm2\n vshufps $0x88,%%ymm0,%%ymm1,%%ymm3\n vshufps "
         "$0x88,%%ymm0,%%ymm1,%%ymm4\n vshufps $0x88,%%ymm0,%%ymm1,%%ymm5\n vshufps $0x88,%%ymm0,%%ymm1,%%ymm6\n "
         "vshufps $0x88,%%ymm0,%%ymm1,%%ymm7\n vshufps $0x88,%%ymm0,%%ymm1,%%ymm8\n vshufps "
         "$0x88,%%ymm0,%%ymm1,%%ymm9\n")
    LOOP("vpunpckldq ymm",
         "vpunpckldq %%ymm0,%%ymm1,%%ymm2\n vpunpckldq %%ymm0,%%ymm1,%%ymm3\n vpunpckldq %%ymm0,%%ymm1,%%ymm4\n "
         "vpunpckldq %%ymm0,%%ymm1,%%ymm5\n vpunpckldq %%ymm0,%%ymm1,%%ymm6\n vpunpckldq %%ymm0,%%ymm1,%%ymm7\n "
         "vpunpckldq %%ymm0,%%ymm1,%%ymm8\n vpunpckldq %%ymm0,%%ymm1,%%ymm9\n")
    LOOP("vblendvpd ymm",
         "vblendvpd %%ymm0,%%ymm1,%%ymm1,%%ymm2\n vblendvpd %%ymm0,%%ymm1,%%ymm1,%%ymm3\n vblendvpd "
         "%%ymm0,%%ymm1,%%ymm1,%%ymm4\n vblendvpd %%ymm0,%%ymm1,%%ymm1,%%ymm5\n vblendvpd "
         "%%ymm0,%%ymm1,%%ymm1,%%ymm6\n vblendvpd %%ymm0,%%ymm1,%%ymm1,%%ymm7\n vblendvpd "
         "%%ymm0,%%ymm1,%%ymm1,%%ymm8\n vblendvpd %%ymm0,%%ymm1,%%ymm1,%%ymm9\n")
    LOOP("vpslld ymm",
         "vpslld $3,%%ymm0,%%ymm2\n vpslld $3,%%ymm0,%%ymm3\n vpslld $3,%%ymm0,%%ymm4\n vpslld $3,%%ymm0,%%ymm5\n "
         "vpslld $3,%%ymm0,%%ymm6\n vpslld $3,%%ymm0,%%ymm7\n vpslld $3,%%ymm0,%%ymm8\n vpslld $3,%%ymm0,%%ymm9\n")
    LOOP("vpermd+vfmadd mixed 4+4",
         "vpermd %%ymm0,%%ymm1,%%ymm2\n vfmadd231pd %%ymm0,%%ymm1,%%ymm3\n vpermd %%ymm0,%%ymm1,%%ymm4\n vfmadd231pd "
         "%%ymm0,%%ymm1,%%ymm5\n vpermd %%ymm0,%%ymm1,%%ymm6\n vfmadd231pd %%ymm0,%%ymm1,%%ymm7\n vpermd "
         "%%ymm0,%%ymm1,%%ymm8\n vfmadd231pd %%ymm0,%%ymm1,%%ymm9\n")
    LOOP("vcvtpd2ps+vfmadd mixed",
         "vcvtpd2ps %%ymm0,%%xmm2\n vfmadd231pd %%ymm0,%%ymm1,%%ymm3\n vcvtpd2ps %%ymm0,%%xmm4\n vfmadd231pd "
         "%%ymm0,%%ymm1,%%ymm5\n vcvtpd2ps %%ymm0,%%xmm6\n vfmadd231pd %%ymm0,%%ymm1,%%ymm7\n vcvtpd2ps "
         "%%ymm0,%%xmm8\n vfmadd231pd %%ymm0,%%ymm1,%%ymm9\n")
    LOOP("vcvtpd2ps+vaddpd mixed",
         "vcvtpd2ps %%ymm0,%%xmm2\n vaddpd %%ymm0,%%ymm1,%%ymm3\n vcvtpd2ps %%ymm0,%%xmm4\n vaddpd "
         "%%ymm0,%%ymm1,%%ymm5\n vcvtpd2ps %%ymm0,%%xmm6\n vaddpd %%ymm0,%%ymm1,%%ymm7\n vcvtpd2ps %%ymm0,%%xmm8\n "
         "vaddpd %%ymm0,%%ymm1,%%ymm9\n")
}
