@ The core of pixpack_unpack for the GBA: ARM code in IWRAM.
@
@ void pixpack_bulk(struct pixpack_cursor *c)
@   c: uint16_t *d, *dend; const uint16_t *p, *pend; uint32_t run, colour
@
@ Writes the pixels still owed to c->run, as many as fit before dend, and
@ hands the words back to the C code.

@ Offsets into struct pixpack_cursor (checked in pixpack_unpack.c).
    .equ    CUR_D, 0
    .equ    CUR_DEND, 4
    .equ    CUR_P, 8
    .equ    CUR_PEND, 12
    .equ    CUR_RUN, 16
    .equ    CUR_COLOUR, 20

    .section .iwram, "ax", %progbits
    .arm
    .align 2
    .global pixpack_bulk
    .type pixpack_bulk, %function
pixpack_bulk:
    ldr     r12, [r0, #CUR_RUN]
    cmp     r12, #0
    bxeq    lr
    push    {r4-r11, lr}
    ldr     r1, [r0, #CUR_D]
    ldr     r2, [r0, #CUR_DEND]
    ldr     r3, [r0, #CUR_COLOUR]
    sub     r2, r2, r1
    cmp     r12, r2, lsr #1
    movls   r4, r12                 @ r4: the pixels to write now
    movhi   r4, r2, lsr #1
    sub     r12, r12, r4
    str     r12, [r0, #CUR_RUN]
    orr     r3, r3, r3, lsl #16
    cmp     r4, #0
    beq     3f
    tst     r1, #2
    strneh  r3, [r1], #2
    subne   r4, r4, #1
    mov     r5, r3
    mov     r6, r3
    mov     r7, r3
    mov     r8, r3
    mov     r9, r3
    mov     r10, r3
    mov     r11, r3
    subs    r4, r4, #16
    blt     2f
1:  stmia   r1!, {r3, r5-r11}       @ sixteen pixels a store
    subs    r4, r4, #16
    bge     1b
2:  tst     r4, #8
    stmneia r1!, {r3, r5-r7}
    tst     r4, #4
    stmneia r1!, {r3, r5}
    tst     r4, #2
    strne   r3, [r1], #4
    tst     r4, #1
    strneh  r3, [r1], #2
3:  str     r1, [r0, #CUR_D]
    pop     {r4-r11, lr}
    bx      lr

    .size pixpack_bulk, . - pixpack_bulk
