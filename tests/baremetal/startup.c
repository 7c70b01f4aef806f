/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* Startup code for test programs on QEMU's Cortex-M boards: the vector
 * table, the reset handler that prepares memory and the C library, and
 * fault handlers.  Output and the exit status go to the host through
 * semihosting (newlib's librdimon, linked with --specs=rdimon.specs). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

/* From the linker script (sections.ld). */
extern uint32_t __data_load[], __data_start[], __data_end[];
extern uint32_t __bss_start__[], __bss_end__[];
extern uint32_t __stack_top[];

/* From newlib: semihosting file handles, and static constructors. */
extern void initialise_monitor_handles(void);
extern void __libc_init_array(void);

int main(void);

/* __libc_init_array calls these; there is no crti.o here. */
void _init(void) {}
void _fini(void) {}

void c_start(void);

/* Cores with an FPU come out of reset with it disabled, and the first
 * floating-point instruction (which the hard-float ABI puts anywhere) would
 * fault: grant full access to coprocessors 10 and 11 in CPACR before any C
 * code runs, then wait for the write to take effect. */
__attribute__((naked)) void reset_handler(void) {
#if defined(__ARM_FP)
    __asm__ volatile(
        "movw r0, #0xED88\n" /* CPACR, 0xE000ED88 */
        "movt r0, #0xE000\n"
        "ldr r1, [r0]\n"
        "orr r1, r1, #(0xF << 20)\n" /* CP10, CP11: full access */
        "str r1, [r0]\n"
        "dsb\n"
        "isb\n");
#endif
    __asm__("b c_start");
}

__attribute__((noreturn)) void c_start(void) {
    for (uint32_t *src = __data_load, *dst = __data_start; dst < __data_end;) *dst++ = *src++;
    for (uint32_t* p = __bss_start__; p < __bss_end__;) *p++ = 0;
    initialise_monitor_handles();
    __libc_init_array();
    exit(main());
}

/* Any exception but reset is a failure of the test program. */
static void fault_handler(void) {
    puts("FAIL: processor fault");
    _Exit(3);
}

typedef void (*handler)(void);

__attribute__((section(".vectors"), used)) static const handler vectors[16] = {
    (handler)(uintptr_t)__stack_top, /* initial stack pointer */
    reset_handler,
    fault_handler, /* NMI */
    fault_handler, /* HardFault */
    fault_handler, /* MemManage (Cortex-M3) */
    fault_handler, /* BusFault (Cortex-M3) */
    fault_handler, /* UsageFault (Cortex-M3) */
    0,
    0,
    0,
    0,
    fault_handler, /* SVCall */
    fault_handler, /* DebugMonitor */
    0,
    fault_handler, /* PendSV */
    fault_handler, /* SysTick */
};
