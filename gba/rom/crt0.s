@ SPDX-License-Identifier: Zlib
@ Start-up code of the test ROMs and the viewer: the cartridge header, then
@ copies of the sections that run from RAM, then main.

@ A section from where the ROM holds it to where the linker script put it.
.macro copy_section name
    ldr     r0, =__\name\()_lma
    ldr     r1, =__\name\()_start
    ldr     r2, =__\name\()_end
    bl      copy
.endm

    .section .crt0, "ax"
    .arm
    .global _start
_start:
    b       start
    .fill   156, 1, 0           @ logo: the emulator runs without the BIOS, which would check it
    .ascii  "PIXPACK     "      @ title, 12 bytes
    .ascii  "PXPK"              @ game code
    .ascii  "00"                @ maker code
    .byte   0x96                @ fixed value
    .byte   0, 0                @ unit code, device type
    .fill   7, 1, 0
    .byte   0                   @ version
    .byte   0                   @ header checksum, likewise unchecked
    .fill   2, 1, 0

start:
    mov     r0, #0x1F           @ system mode, interrupts as reset left them (off)
    msr     cpsr_c, r0
    ldr     sp, =0x03007F00

    copy_section iwram
    copy_section data
    copy_section ewram

    ldr     r1, =__bss_start
    ldr     r2, =__bss_end
    mov     r3, #0
1:  cmp     r1, r2
    strlo   r3, [r1], #4
    blo     1b

    ldr     r0, =main
    mov     lr, pc
    bx      r0
2:  b       2b

@ Copies words from r0 to r1 until r1 reaches r2.
copy:
    cmp     r1, r2
    ldrlo   r3, [r0], #4
    strlo   r3, [r1], #4
    blo     copy
    bx      lr

    .pool
