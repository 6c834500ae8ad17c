@ Start-up code of the test ROM: the cartridge header, then copies of the
@ sections that run from RAM, then main.

    .section .crt0, "ax"
    .arm
    .global _start
_start:
    b       start
    .fill   156, 1, 0           @ logo: the emulator runs without the BIOS, which would check it
    .ascii  "PIXPACKTEST "      @ title, 12 bytes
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

    ldr     r0, =__iwram_lma
    ldr     r1, =__iwram_start
    ldr     r2, =__iwram_end
    bl      copy
    ldr     r0, =__data_lma
    ldr     r1, =__data_start
    ldr     r2, =__data_end
    bl      copy
    ldr     r0, =__ewram_lma
    ldr     r1, =__ewram_start
    ldr     r2, =__ewram_end
    bl      copy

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
