/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* insn_timing.c - cycles per instruction of the AVX2 instructions that the
   batch kernels' steps use, alone and two kinds interleaved: eight
   independent instructions per iteration (each writes its own register
   from registers that nothing in the loop writes), 2 * 10^7 iterations,
   the fastest of three loops.  The clock is timed before each from a chain
   of dependent integer additions (one per cycle), the virtual machine
   having no cycle counter.  A mix "A + B" interleaves four of each
   and reports cycles per instruction of the eight: if A and B use
   different units it falls to the faster rate, if they share one it is
   the mean of the two.  Eight instructions and the loop's two take at
   least 1.25 cycles at this core's eight per cycle: 0.16 to 0.25 cycles
   per instruction is the loop's floor, not the unit's.  Not built by the project:
     gcc -O1 bench/experiments/insn_timing.c -o /tmp/insn_timing && taskset -c 11 /tmp/insn_timing */
#include <stdio.h>
#include <time.h>

static double now(void) {
    struct timespec a;
    clock_gettime(CLOCK_MONOTONIC, &a);
    return a.tv_sec * 1e9 + a.tv_nsec;
}

static double ghz(void) {
    long n = 200000000;
    double t = now();
    __asm__ volatile("1: add $1,%%rax\n add $1,%%rax\n add $1,%%rax\n add $1,%%rax\n sub $4,%0\n jnz 1b"
                     : "+r"(n)::"rax");
    return 2e8 / (now() - t);
}

#define N 20000000L
static double clock_ghz;
float buf[64] __attribute__((aligned(64)));
int idx[16] __attribute__((aligned(64)));

/* Registers 0, 1 and 14 are set before each loop and read only in it: 0
   and 1 zero (indices 0, in range for every table and gather), 14 the
   gather's mask, all ones. */
#define SETUP "vpxor %%ymm0,%%ymm0,%%ymm0\n vpxor %%ymm1,%%ymm1,%%ymm1\n vpcmpeqd %%ymm14,%%ymm14,%%ymm14\n"
#define LOOP(name, body)                                                                                        \
    {                                                                                                           \
        double best = 1e30;                                                                                     \
        for (int rep = 0; rep < 3; ++rep) {                                                                     \
            long n = N;                                                                                         \
            double t = now();                                                                                   \
            __asm__ volatile(SETUP "1:\n" body "dec %0\n jnz 1b"                                                \
                             : "+r"(n)                                                                          \
                             : "r"(buf), "r"(idx)                                                               \
                             : "xmm0", "xmm1", "xmm14", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", \
                               "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "rax", "memory");                    \
            t = now() - t;                                                                                      \
            if (t < best) best = t;                                                                             \
        }                                                                                                       \
        printf("%-34s %.2f cycles per instruction\n", name, best / N / 8 * clock_ghz);                          \
    }

/* One instruction writing register d, as a string. */
#define VADDPD(d) "vaddpd %%ymm0,%%ymm1,%%ymm" #d "\n"
#define VMULPD(d) "vmulpd %%ymm0,%%ymm1,%%ymm" #d "\n"
/* A fused operation reads its destination: a zeroing idiom first (the
   renamer takes it; no unit executes it) ends the chain of dependences. */
#define VFMADD(d) "vxorpd %%ymm" #d ",%%ymm" #d ",%%ymm" #d "\n vfmadd231pd %%ymm0,%%ymm1,%%ymm" #d "\n"
#define VPERMD(d) "vpermd %%ymm0,%%ymm1,%%ymm" #d "\n"
#define VPERMD_MEM(d) "vpermd (%1),%%ymm1,%%ymm" #d "\n"
#define VPERMPS(d) "vpermps %%ymm0,%%ymm1,%%ymm" #d "\n"
#define VPERMQ(d) "vpermq $0xD8,%%ymm0,%%ymm" #d "\n"
#define VPERM2F128(d) "vperm2f128 $0x21,%%ymm0,%%ymm1,%%ymm" #d "\n"
#define VEXTRACT(d) "vextractf128 $1,%%ymm0,%%xmm" #d "\n"
#define VINSERT(d) "vinsertf128 $1,%%xmm0,%%ymm1,%%ymm" #d "\n"
#define VCVTPD2PS(d) "vcvtpd2ps %%ymm0,%%xmm" #d "\n"
#define VCVTPS2PD(d) "vcvtps2pd %%xmm0,%%ymm" #d "\n"
#define VCVTPS2PD_MEM(d) "vcvtps2pd 16(%1),%%ymm" #d "\n"
#define VSHUFPS(d) "vshufps $0x88,%%ymm0,%%ymm1,%%ymm" #d "\n"
#define VUNPCK(d) "vpunpckldq %%ymm0,%%ymm1,%%ymm" #d "\n"
#define VBLENDV(d) "vblendvpd %%ymm0,%%ymm1,%%ymm1,%%ymm" #d "\n"
#define VBLENDPD(d) "vblendpd $5,%%ymm0,%%ymm1,%%ymm" #d "\n"
#define VPSHUFB(d) "vpshufb %%ymm0,%%ymm1,%%ymm" #d "\n"
#define VPSLLD(d) "vpslld $3,%%ymm0,%%ymm" #d "\n"
#define VPSLLQ(d) "vpsllq $3,%%ymm0,%%ymm" #d "\n"
#define VPADDD(d) "vpaddd %%ymm0,%%ymm1,%%ymm" #d "\n"
#define VPAND(d) "vpand %%ymm0,%%ymm1,%%ymm" #d "\n"
#define VPCMPEQD(d) "vpcmpeqd %%ymm0,%%ymm1,%%ymm" #d "\n"
#define VPCMPGTD(d) "vpcmpgtd %%ymm0,%%ymm1,%%ymm" #d "\n"
#define VMOVUPS_LD(d) "vmovups 32(%1),%%ymm" #d "\n"
#define VMOVUPS_ST(d) "vmovups %%ymm0,64(%1)\n"
#define VMOVUPS_ST128(d) "vmovups %%xmm0,64(%1)\n"
#define VBROADCAST(d) "vbroadcastsd 8(%1),%%ymm" #d "\n"
/* The gather clears its mask: a copy of the all-ones mask first (one
   vmovdqa, which the renamer takes). */
#define VPGATHERDQ(d) "vmovdqa %%ymm14,%%ymm13\n vpgatherdq %%ymm13,(%1,%%xmm0,8),%%ymm" #d "\n"
#define VGATHERDPD(d) "vmovdqa %%ymm14,%%ymm13\n vgatherdpd %%ymm13,(%1,%%xmm0,8),%%ymm" #d "\n"

/* Loads into vector registers that may take a unit beside the load, the
   immediate blend, and the integer side: scalar loads and stores (all to
   rax: each writes the whole register, so none waits for another) and the
   moves from vector to general registers. */
#define VPBLENDD(d) "vpblendd $0xCC,%%ymm0,%%ymm1,%%ymm" #d "\n"
#define VPBROADCASTQ_MEM(d) "vpbroadcastq 8(%1),%%ymm" #d "\n"
#define VMOVQ_LD(d) "vmovq 8(%1),%%xmm" #d "\n"
#define VMOVHPD_MEM(d) "vmovhpd 8(%1),%%xmm0,%%xmm" #d "\n"
#define VINSERT_MEM(d) "vinsertf128 $1,16(%1),%%ymm1,%%ymm" #d "\n"
#define VCVTPD2PS_MEM(d) "vcvtpd2psy 32(%1),%%xmm" #d "\n"
#define MOV_LD(d) "movq 8(%1),%%rax\n"
#define MOV_ST(d) "movq %%rax,64(%1)\n"
#define VMOVQ_GPR(d) "vmovq %%xmm0,%%rax\n"
#define VPEXTRQ(d) "vpextrq $1,%%xmm0,%%rax\n"
#define VMOVQ_FROM_GPR(d) "vmovq %%rax,%%xmm" #d "\n"
#define VPINSRQ(d) "vpinsrq $1,%%rax,%%xmm0,%%xmm" #d "\n"
#define VPUNPCKLQDQ(d) "vpunpcklqdq %%xmm0,%%xmm1,%%xmm" #d "\n"

/* 512-bit forms (AVX-512F), where the processor has them. */
#define ZADDPD(d) "vaddpd %%zmm0,%%zmm1,%%zmm" #d "\n"
#define ZFMADD(d) "vpxorq %%zmm" #d ",%%zmm" #d ",%%zmm" #d "\n vfmadd231pd %%zmm0,%%zmm1,%%zmm" #d "\n"
#define ZPADDQ(d) "vpaddq %%zmm0,%%zmm1,%%zmm" #d "\n"
#define ZPSLLQ(d) "vpsllq $3,%%zmm0,%%zmm" #d "\n"
#define ZPERMI2PD(d) "vmovapd %%zmm1,%%zmm" #d "\n vpermi2pd %%zmm0,%%zmm1,%%zmm" #d "\n"
#define ZPERMT2D(d) "vmovdqa64 %%zmm1,%%zmm" #d "\n vpermt2d %%zmm0,%%zmm1,%%zmm" #d "\n"
#define ZCVTPD2PS(d) "vcvtpd2ps %%zmm0,%%ymm" #d "\n"
#define ZCVTPS2PD_MEM(d) "vcvtps2pd 32(%1),%%zmm" #d "\n"
#define ZMOVAPD(d) "vmovapd %%zmm1,%%zmm" #d "\n"
#define ONE(I) I(2) I(3) I(4) I(5) I(6) I(7) I(8) I(9)
#define TWO(A, B) A(2) B(3) A(4) B(5) A(6) B(7) A(8) B(9)
#define SINGLE(I) LOOP(#I, ONE(I))
#define MIX(A, B) LOOP(#A " + " #B, TWO(A, B))

int main(void) {
    clock_ghz = ghz();
    printf("clock %.3f GHz\n", clock_ghz);
    SINGLE(VADDPD)
    SINGLE(VMULPD)
    SINGLE(VFMADD)
    SINGLE(VPADDD)
    SINGLE(VPAND)
    SINGLE(VPCMPEQD)
    SINGLE(VPSLLD)
    SINGLE(VPSLLQ)
    SINGLE(VPSHUFB)
    SINGLE(VSHUFPS)
    SINGLE(VUNPCK)
    SINGLE(VBLENDV)
    SINGLE(VBLENDPD)
    SINGLE(VPERMD)
    SINGLE(VPERMD_MEM)
    SINGLE(VPERMPS)
    SINGLE(VPERMQ)
    SINGLE(VPERM2F128)
    SINGLE(VEXTRACT)
    SINGLE(VINSERT)
    SINGLE(VCVTPD2PS)
    SINGLE(VCVTPS2PD)
    SINGLE(VCVTPS2PD_MEM)
    SINGLE(VMOVUPS_LD)
    SINGLE(VBROADCAST)
    SINGLE(VMOVUPS_ST)
    SINGLE(VMOVUPS_ST128)
    SINGLE(VPGATHERDQ)
    SINGLE(VGATHERDPD)
    MIX(VPERMD, VPERMQ)
    MIX(VPERMD, VEXTRACT)
    MIX(VPERMD, VINSERT)
    MIX(VPERMD, VCVTPD2PS)
    MIX(VPERMD, VCVTPS2PD)
    MIX(VPERMD, VCVTPS2PD_MEM)
    MIX(VPERMD, VSHUFPS)
    MIX(VPERMD, VUNPCK)
    MIX(VPERMD, VFMADD)
    MIX(VPERMD, VADDPD)
    MIX(VPERMD, VBLENDV)
    MIX(VCVTPD2PS, VFMADD)
    MIX(VCVTPD2PS, VADDPD)
    MIX(VCVTPD2PS, VCVTPS2PD_MEM)
    MIX(VCVTPS2PD_MEM, VFMADD)
    MIX(VFMADD, VADDPD)
    MIX(VFMADD, VBLENDV)
    MIX(VFMADD, VUNPCK)
    MIX(VFMADD, VPADDD)
    MIX(VADDPD, VPADDD)
    MIX(VUNPCK, VSHUFPS)
    MIX(VBLENDV, VADDPD)
    MIX(VPADDD, VMOVUPS_ST)
    MIX(VPADDD, VMOVUPS_LD)
    MIX(VPADDD, VCVTPS2PD_MEM)
    MIX(VPADDD, VCVTPD2PS)
    MIX(VPADDD, VPERMD)
    MIX(VPADDD, VBLENDV)
    MIX(VPADDD, VPSLLD)
    MIX(VPSLLD, VFMADD)
    MIX(VPSLLD, VADDPD)
    MIX(VPSLLD, VPERMD)
    MIX(VPSHUFB, VADDPD)
    MIX(VPSHUFB, VFMADD)
    MIX(VPSHUFB, VPERMD)
    SINGLE(VPBLENDD)
    SINGLE(VPBROADCASTQ_MEM)
    SINGLE(VMOVQ_LD)
    SINGLE(VMOVHPD_MEM)
    SINGLE(VINSERT_MEM)
    SINGLE(VCVTPD2PS_MEM)
    SINGLE(MOV_LD)
    SINGLE(MOV_ST)
    SINGLE(VMOVQ_GPR)
    SINGLE(VPEXTRQ)
    SINGLE(VMOVQ_FROM_GPR)
    SINGLE(VPINSRQ)
    SINGLE(VPUNPCKLQDQ)
    MIX(VMOVQ_FROM_GPR, VFMADD)
    MIX(VMOVQ_FROM_GPR, VADDPD)
    MIX(VMOVQ_FROM_GPR, VMOVUPS_LD)
    MIX(VPINSRQ, VFMADD)
    MIX(MOV_LD, MOV_ST)
    MIX(MOV_LD, VMOVUPS_LD)
    MIX(MOV_ST, VMOVUPS_ST)
    MIX(VMOVUPS_LD, VMOVUPS_ST)
    MIX(VPBROADCASTQ_MEM, MOV_LD)
    MIX(VPBLENDD, VFMADD)
    MIX(VPBLENDD, VADDPD)
    MIX(VPBLENDD, VPERMD)
    MIX(VCVTPD2PS_MEM, VFMADD)
    MIX(VCVTPD2PS_MEM, VADDPD)
    MIX(VMOVHPD_MEM, VFMADD)
    MIX(VMOVHPD_MEM, VADDPD)
    MIX(VMOVHPD_MEM, VPERMD)
    MIX(VMOVQ_GPR, VFMADD)
    MIX(VMOVQ_GPR, VADDPD)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) {
        SINGLE(ZADDPD)
        SINGLE(ZFMADD)
        SINGLE(ZPADDQ)
        SINGLE(ZPSLLQ)
        SINGLE(ZMOVAPD)
        SINGLE(ZPERMI2PD)
        SINGLE(ZPERMT2D)
        SINGLE(ZCVTPD2PS)
        SINGLE(ZCVTPS2PD_MEM)
        MIX(ZFMADD, ZADDPD)
        MIX(ZFMADD, ZPERMI2PD)
        MIX(ZFMADD, ZCVTPD2PS)
        MIX(ZADDPD, ZCVTPD2PS)
    }
    printf("clock %.3f GHz\n", ghz());
    return 0;
}
