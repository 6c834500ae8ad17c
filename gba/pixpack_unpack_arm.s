@ SPDX-License-Identifier: Zlib
@ The compact core of pixpack_unpack for the GBA: ARM code in IWRAM.
@
@ void pixpack_bulk(struct pixpack_cursor *c)
@   c: uint16_t *d, *dend; const uint16_t *p, *pend; uint32_t run, colour
@
@ First writes the pixels still owed to c->run, as many as fit before dend.
@ Then unpacks words from p to d and returns, with d, p, run and colour in c
@ saying exactly what was done, when d reaches dend (a run cut there keeps
@ the rest in c->run), when p reaches pend, or at a count word whose next
@ word is no colour word or lies at pend (the C reports those). Only 16- and
@ 32-bit stores, none outside d .. dend; it never reads an aligned 32-bit
@ word that holds none of the words from p to pend.
@
@ The words come in windows of four, two 32-bit words read by one ldm into
@ wa and wb, and where the code stands says which word is next: P0 the low
@ half of wa, P1 its high half, P2 the low half of wb, P3 its high half. A
@ count and its colour make a run: up to SHORT_RUN pixels are stored on the
@ spot, longer runs go through long_run. A window of four literals starts
@ blocks: with d aligned (the words in step with the pixels) two windows
@ are stored as they stand and then long_block moves sixteen literals a
@ load; with d two bytes off, off_block stitches each 32-bit store from the
@ high half of one word and the low half of the next.
@
@ Ends: a window is read only with room for NEAR_PIXELS pixels before dend
@ and its WINDOW bytes before pend (dlim, plim); long_run and long_block
@ look at their own room. Past them the tail takes the words one at a time,
@ to dend and pend exactly. An end below those margins from address 0 can
@ only be an empty destination or empty words at 0 (NULL): nothing is done,
@ and the C sees to it.

@ Offsets into struct pixpack_cursor (checked in pixpack_unpack.c).
    .equ    CUR_D, 0
    .equ    CUR_DEND, 4
    .equ    CUR_P, 8
    .equ    CUR_PEND, 12
    .equ    CUR_RUN, 16
    .equ    CUR_COLOUR, 20

@ The stack, as pixpack_bulk pushes it: the cursor, then r4-r11 and lr.
    .equ    SP_CURSOR, 0

@ The longest run stored on the spot, and the most pixels written between
@ two reads of a window: at P3 a run whose colour starts the next window,
@ then a literal and a run from the rest of it.
    .equ    SHORT_RUN, 3
    .equ    NEAR_PIXELS, 2 * SHORT_RUN + 1
    .equ    WINDOW, 8               @ bytes of words read at a time
@ The longest run long_run stores at once, and the most pixels the rest of a
@ window writes after it (a literal and a short run after P3).
    .equ    MID_RUN, 7
    .equ    MID_AFTER, SHORT_RUN + 1
@ A block of long_block, in bytes, and the room it needs: before dend its
@ first three windows and then two short runs from the fourth, before pend
@ all of it. How much more that is than dlim and plim leave:
    .equ    BLOCK_SHIFT, 5
    .equ    BLOCK, 1 << BLOCK_SHIFT
    .equ    BLOCK_D_ROOM, 3 * WINDOW + 2 * 2 * SHORT_RUN
    .equ    BLOCK_P_ROOM, BLOCK
    .equ    BLOCK_D_OVER, BLOCK_D_ROOM - 2 * NEAR_PIXELS
    .equ    BLOCK_P_OVER, BLOCK_P_ROOM - WINDOW

@ Registers in every path.
    d       .req    r0              @ next pixel to write
    dlim    .req    r1              @ dend - 2 * NEAR_PIXELS bytes
    p       .req    r2              @ past the words read (aligned)
    plim    .req    r3              @ pend - WINDOW bytes
    wa      .req    r4              @ the window: words 0 and 1
    wb      .req    r5              @ words 2 and 3
    mask    .req    r9              @ 0x80007FFC
    col     .req    r12             @ a count with its colour above it
    t       .req    lr              @ scratch, but in long_run

    .section .iwram, "ax", %progbits
    .arm
    .align 2
    .global pixpack_bulk
    .type pixpack_bulk, %function

@ mask := 0x80007FFC. In a word holding a count in its low half and its
@ colour in the high half, a bit under it marks a run longer than SHORT_RUN
@ or a colour that is a count.
.macro set_mask
    ldr     mask, =0x80007FFC
.endm

@ The run of a count and colour word (\pair, count in the low half) of up
@ to SHORT_RUN pixels of the colour in the low half of \colour.
.macro short_run pair, colour
    movs    t, \pair, lsl #31       @ C: n & 2, N: n & 1
    strcsh  \colour, [d], #2
    strcsh  \colour, [d], #2
    strmih  \colour, [d], #2
.endm

@ The window (wa, wb) stored if it holds no count (else on to 1f), and the
@ next one moved in from \a and \b.
.macro next_window a, b
    orr     seen, wa, wb
    orrs    seen, seen, seen, lsl #16
    bmi     1f
    stmia   d!, {wa, wb}
    add     p, p, #WINDOW
    mov     wa, \a
    mov     wb, \b
.endm

pixpack_bulk:
    push    {r0, r4-r11, lr}
    ldm     r0, {d, dlim, p, plim}
    subs    dlim, dlim, #2 * NEAR_PIXELS
    subcss  plim, plim, #WINDOW
    bcc     .Lexit                  @ an end so low it is an empty one at address 0
    set_mask
    ldr     r12, [sp, #SP_CURSOR]
    ldr     r6, [r12, #CUR_RUN]
    cmp     r6, #0
    movne   r11, #0
    strne   r11, [r12, #CUR_RUN]    @ fill_run stores a run only when it cuts one
    ldrne   col, [r12, #CUR_COLOUR]
    movne   col, col, lsl #16
    bne     .Lfill_run
.Lstart:
    tst     p, #2
    beq     .LE
    sub     p, p, #2                @ the word at p is the high half of the one below
    cmp     d, dlim
    cmpls   p, plim
    addhi   p, p, #2
    bhi     .Ltail
    ldmia   p!, {wa, wb}
    b       .LP1

@ ---------------------------------------------------------------------------
@ E: reads the next window and goes on at P0, or at the tail near an end.
@ P0 .. P3: the window's word 0 .. 3 is next; p is past the window. A run
@ from word 3 reads the next window for its colour and goes on at P1. A
@ literal at P3 is stored just above E, into which it falls.
.LP3_literal:
    mov     col, wb, lsr #16
    strh    col, [d], #2
.LE:
    cmp     d, dlim
    cmpls   p, plim
    bhi     .Ltail
    ldmia   p!, {wa, wb}
.LP0:
    orr     t, wa, wb
    orrs    t, t, t, lsl #16        @ N: a count among the four
    bpl     .Lquad
.LP0_mixed:                         @ P0 of a window with a count in it
    tst     wa, #0x8000
    beq     .LP0_literal
    tst     wa, mask
    bne     .LP0_long
    mov     col, wa, lsr #16
    short_run wa, col
.LP2:
    tst     wb, #0x8000
    beq     .LP2_literal
    tst     wb, mask
    bne     .LP2_long
    mov     col, wb, lsr #16
    short_run wb, col
    b       .LE
.LP0_literal:
    strh    wa, [d], #2
.LP1:
    tst     wa, #0x80000000
    beq     .LP1_literal
    mov     col, wa, lsr #16
    orr     col, col, wb, lsl #16
    tst     col, mask
    bne     .LP1_long
    short_run col, wb
    b       .LP3
.LP1_literal:
    mov     col, wa, lsr #16
    strh    col, [d], #2
    b       .LP2
.LP2_literal:
    strh    wb, [d], #2
.LP3:
    tst     wb, #0x80000000
    beq     .LP3_literal
    cmp     d, dlim
    cmpls   p, plim
    bhi     .Ltail_held             @ the tail starts at the count
    mov     col, wb, lsr #16
    ldmia   p!, {wa, wb}
    orr     col, col, wa, lsl #16
    tst     col, mask
    bne     .LP3_long
    short_run col, wa
    b       .LP1

@ Longer runs and counts without a colour: r8 is how far the word after the
@ colour lies below p, in bytes, and lr where to go on after a run of up to
@ MID_RUN.
.LP0_long:
    mov     col, wa
    mov     r8, #4
    adr     lr, .LP2
    b       .Llong_run
.LP1_long:
    mov     r8, #2
    adr     lr, .LP3
    b       .Llong_run
.LP2_long:
    mov     col, wb
    mov     r8, #0
    adr     lr, .LE
    b       .Llong_run
.LP3_long:
    mov     r8, #6
    adr     lr, .LP1
    b       .Llong_run

@ ---------------------------------------------------------------------------
@ quad: the window is four literals. With d aligned it is stored as it
@ stands; after a second such window long_block takes over. With d two bytes
@ off, off_block goes on.
.Lquad:
    tst     d, #2
    bne     .Lquad_off
    stmia   d!, {wa, wb}
    cmp     d, dlim
    cmpls   p, plim
    bhi     .Ltail
    ldmia   p!, {wa, wb}
    orr     t, wa, wb
    orrs    t, t, t, lsl #16
    bmi     .LP0_mixed
    stmia   d!, {wa, wb}

@ long_block: literals in step with the pixels, sixteen a load, as many
@ blocks as have BLOCK_D_ROOM before dend and BLOCK_P_ROOM before pend. At
@ a block with a count, its windows before the count are stored and P0 goes
@ on with the window that holds it. Uses r4-r8, r10-r12 for the block.
    seen    .req    r9              @ the block's words ORed (mask set after)
    blocks  .req    lr              @ blocks left
.Llong_block:
    sub     seen, dlim, d           @ either may be below 0 here
    add     seen, seen, #BLOCK_P_OVER - BLOCK_D_OVER
    sub     blocks, plim, p
    cmp     seen, blocks
    movlt   blocks, seen
    subs    blocks, blocks, #BLOCK_P_OVER
    blt     .Llong_block_end
    mov     blocks, blocks, lsr #BLOCK_SHIFT @ blocks after the first
1:  ldmia   p!, {r4-r8, r10-r12}
    orr     seen, r4, r5
    orr     seen, seen, r6
    orr     seen, seen, r7
    orr     seen, seen, r8
    orr     seen, seen, r10
    orr     seen, seen, r11
    orr     seen, seen, r12
    orrs    seen, seen, seen, lsl #16
    bmi     .Llong_block_part
    stmia   d!, {r4-r8, r10-r12}
    subs    blocks, blocks, #1
    bpl     1b
.Llong_block_end:
    set_mask
    b       .LE
.Llong_block_part:
    sub     p, p, #BLOCK - WINDOW   @ past the first window
    next_window r6, r7
    next_window r8, r10
    next_window r11, r12
1:  set_mask
    b       .LP0_mixed
    .unreq  seen
    .unreq  blocks

@ off_block: literals two bytes off the pixels, d aligned; carry holds the
@ literal still to store (its word lies just below p). At a window with a
@ count it is stored and P0 goes on.
    carry   .req    r7              @ a literal still to store, in the low half
    out     .req    r8              @ the second 32-bit word of pixels
.Lquad_off:
    strh    wa, [d], #2
    mov     carry, wa, lsr #16
    orr     carry, carry, wb, lsl #16
    str     carry, [d], #4
    mov     carry, wb, lsr #16
.Loff_block:
    cmp     d, dlim
    cmpls   p, plim
    bhi     .Ltail_held             @ the tail starts at carry's word
1:  ldmia   p!, {wa, wb}
    orr     t, wa, wb
    orrs    t, t, t, lsl #16
    bmi     .Loff_block_part
    orr     carry, carry, wa, lsl #16
    mov     out, wa, lsr #16
    orr     out, out, wb, lsl #16
    stmia   d!, {carry, out}
    mov     carry, wb, lsr #16
    cmp     d, dlim                 @ the same test again: one branch a window
    cmpls   p, plim
    bls     1b
    b       .Ltail_held
.Loff_block_part:
    strh    carry, [d], #2
    b       .LP0_mixed
    .unreq  carry
    .unreq  out

@ ---------------------------------------------------------------------------
@ The tail: near dend or pend, a word at a time, each read on its own; p is
@ exact here (tail_held: the word below p is the first). Returns at dend,
@ at pend and at a count without its colour.
.Ltail_held:
    sub     p, p, #2
.Ltail:
    add     t, dlim, #2 * NEAR_PIXELS
    cmp     d, t                    @ at dend
    addne   t, plim, #WINDOW
    cmpne   p, t                    @ at pend
    beq     .Lexit
    ldrh    col, [p], #2
    tst     col, #0x8000
    streqh  col, [d], #2
    beq     .Ltail
    cmp     p, t
    subeq   p, p, #2                @ the count is the last word
    beq     .Lexit
    ldrh    r6, [p], #2
    orr     col, col, r6, lsl #16
    mov     r8, #0
    adr     lr, .Lstart
    b       .Llong_run

.Ldangling:
    sub     p, p, r8
    sub     p, p, #4                @ at the count
.Lexit:
    ldr     r12, [sp, #SP_CURSOR]
    str     d, [r12, #CUR_D]
    str     p, [r12, #CUR_P]
    pop     {r0, r4-r11, lr}
    bx      lr

@ ---------------------------------------------------------------------------
@ long_run: col holds a count in its low half and its colour word in the high
@ half, and the word after the colour lies r8 bytes below p. A colour that is
@ a count exits at the count. A run of up to MID_RUN pixels, with room for it
@ and MID_AFTER more, is stored at once (r6, r7 and r10 used, the rest kept)
@ and long_run goes on at lr. Any other run goes to fill_run, which goes on
@ at .Lstart from the word after the colour.
    len     .req    r6
    pair    .req    r7
.Llong_run:
    tst     col, #0x80000000
    bne     .Ldangling
    mov     len, col, lsl #17
    add     r10, d, #2 * (MID_RUN + MID_AFTER - NEAR_PIXELS)
    cmp     r10, dlim
    cmpls   len, #(MID_RUN + 1) << 17
    bhs     .Lfill_any
    mov     pair, col, lsr #16
    movs    r10, len, lsl #13       @ C: n & 4, N: n & 2
    strcsh  pair, [d], #2
    strcsh  pair, [d], #2
    strcsh  pair, [d], #2
    strcsh  pair, [d], #2
    strmih  pair, [d], #2
    strmih  pair, [d], #2
    tst     len, #1 << 17
    strneh  pair, [d], #2
    mov     pc, lr

@ fill_run: len pixels of the colour in the high half of col, as many as fit
@ before dend, the rest of a run cut there left in the cursor's run and
@ colour (which hold run 0 else: pixpack_bulk clears a run it takes over). Uses r4-r8, r10-r12 and lr, and goes on at .Lstart.
.Lfill_any:
    mov     len, len, lsr #17
    sub     p, p, r8
.Lfill_run:
    mov     col, col, lsr #16
    orr     pair, col, col, lsl #16
    add     r10, dlim, #2 * NEAR_PIXELS
    sub     r10, r10, d             @ room, in bytes
    subs    r11, len, r10, lsr #1   @ pixels that do not fit
    movhi   len, r10, lsr #1
    ldrhi   r10, [sp, #SP_CURSOR]
    strhi   r11, [r10, #CUR_RUN]
    strhi   col, [r10, #CUR_COLOUR]
    tst     d, #2
    cmpne   len, #0
    strneh  pair, [d], #2
    subne   len, len, #1
    mov     r10, pair
    subs    len, len, #16
    blt     2f
    mov     r4, pair
    mov     r5, pair
    mov     r8, pair
    mov     r11, pair
    mov     r12, pair
    mov     lr, pair
1:  stmia   d!, {r4, r5, r7, r8, r10-r12, lr} @ sixteen pixels a store
    subs    len, len, #16
    bge     1b
2:  movs    len, len, lsl #29       @ C: 8 more, N: 4 more
    stmcsia d!, {r7, r10}
    stmcsia d!, {r7, r10}
    stmmiia d!, {r7, r10}
    movs    len, len, lsl #2        @ C: 2 more, N: 1 more
    strcs   pair, [d], #4
    strmih  pair, [d], #2
    b       .Lstart
    .unreq  len
    .unreq  pair

    .ltorg
    .size pixpack_bulk, . - pixpack_bulk
