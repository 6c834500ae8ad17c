@ SPDX-License-Identifier: Zlib
@ The fast core's way back to the cursor: the tail, and the fill it shares
@ with the run left from the last span.

@ Hands back d and the address of the next word.
.Lexit_o_loaded2:
    sub     p, p, #4
.Lexit_o_loaded:
    sub     p, p, #4
.Lexit_o:
    sub     p, p, #2
    b       .Lexit_e
.Lexit_e_loaded2:
    sub     p, p, #4
.Lexit_e_loaded:
    sub     p, p, #4
@ ---- The tail ----
@
@ The words near the ends (within G_MOST bytes or so of dend, E_ROOM of
@ pend), and whatever the paths above leave, one at a time up to dend and
@ pend exactly: a run that does not fit is stored up to dend and the rest
@ left in the cursor. Hands back at a count word not followed by a colour
@ word (the C reports it), and goes back to the paths above after a long
@ run, or one of none, where both ends are more than T_RESUME bytes away.
@
@ Expects: r0 d, r2 p at the next word (any alignment), the frame.
@ Leaves (.Lleave): d and p in the cursor, the frame popped.
    .equ    T_RESUME, G_MOST + 64
    .equ    T_SHORT, 16             @ runs shorter than this one store a pixel, without .Lfill
.Lexit_e:
    dend    .req r1
    pend    .req r3
    word    .req r4                 @ the word at p
    colour  .req r5                 @ a run's colour word, then in both halves
    t       .req r6                 @ scratch
    str     r12, [sp, #SP_G_SAVE]   @ the threshold, for the next call
    ldr     r12, [sp, #SP_CURSOR]
    ldr     dend, [r12, #CUR_DEND]
    ldr     pend, [r12, #CUR_PEND]
.Ltail_word:
    .rept   2
    cmp     d, dend
    cmpne   p, pend
    beq     .Lleave
    ldrh    word, [p], #2
    tst     word, #0x8000
    bne     .Ltail_count
    strh    word, [d], #2
    .endr
    tst     p, #2                   @ after two literals, from an aligned p: two a load
    bne     .Ltail_word
    sub     t, dend, d
    sub     lr, pend, p
    cmp     t, lr
    movhi   t, lr
    movs    t, t, lsr #2            @ the pairs of words that fit before both ends
    beq     .Ltail_word
    tst     d, #2
    bne     .Ltail_pairs_o
.Ltail_pairs_a:
    ldr     word, [p], #4
    tst     word, #0x8000
    tsteq   word, #0x80000000
    bne     .Ltail_pair_count
    str     word, [d], #4
    subs    t, t, #1
    bne     .Ltail_pairs_a
    b       .Ltail_word
.Ltail_pairs_o:
    ldr     word, [p], #4
    tst     word, #0x8000
    tsteq   word, #0x80000000
    bne     .Ltail_pair_count
    strh    word, [d], #2
    mov     word, word, lsr #16
    strh    word, [d], #2
    subs    t, t, #1
    bne     .Ltail_pairs_o
    b       .Ltail_word
.Ltail_pair_count:                    @ a count among them: back to it word by word
    sub     p, p, #4
    b       .Ltail_word
.Ltail_count:
    cmp     p, pend
    beq     .Ltail_back             @ no colour word
    ldrh    colour, [p], #2
    tst     colour, #0x8000
    subne   p, p, #2
    bne     .Ltail_back             @ a count where the colour should be
    bic     word, word, #0x8000
    sub     t, dend, d
    subs    t, word, t, lsr #1      @ HI: t pixels past dend
    bhi     .Ltail_cut
    rsb     t, word, #T_SHORT - 1   @ a short run into a chain of stores, n from its end
    cmp     t, #T_SHORT - 2
    bhi     .Ltail_long             @ a long run, or one of none
    add     pc, pc, t, lsl #2
    nop
    .rept   T_SHORT - 1
    strh    colour, [d], #2
    .endr
    cmp     d, dend                 @ the next word here, a branch fewer before a count
    cmpne   p, pend
    beq     .Lleave
    ldrh    word, [p], #2
    tst     word, #0x8000
    bne     .Ltail_count
    strh    word, [d], #2
    b       .Ltail_word
.Ltail_long:
    orr     colour, colour, colour, lsl #16
    bl      .Lfill
    sub     t, dend, d
    cmp     t, #T_RESUME
    subhi   t, pend, p
    cmphi   t, #T_RESUME
    bls     .Ltail_word
    b       .Lenter
.Ltail_cut:
    ldr     r12, [sp, #SP_CURSOR]
    str     t, [r12, #CUR_RUN]
    str     colour, [r12, #CUR_COLOUR]
    sub     word, word, t
    orr     colour, colour, colour, lsl #16
    bl      .Lfill
    b       .Lleave
.Ltail_back:
    sub     p, p, #2              @ back at the count
    .unreq  dend
    .unreq  pend
    .unreq  word
    .unreq  colour
    .unreq  t
@ Returns, for this core's stream step, d - dend in r0 and the cursor in r3.
.Lleave:
    pop     {r4-r7}
    add     sp, sp, #SP_CURSOR - 16
    pop     {r3}
    str     d, [r3, #CUR_D]
    str     p, [r3, #CUR_P]
    sub     r0, d, r1
    ldr     r6, [sp, #SP_G_SAVE - SP_CURSOR - 4]
    eor     r5, r5, #32
    add     r12, r3, #CUR_LEARNT
    stm     r12, {r4-r7}
    pop     {r4-r11, lr}
    add     sp, sp, #4
    bx      lr

    .unreq  d
    .unreq  p

@ Stores r4 pixels (r4 >= 0) of r5 (the colour in both halves) from r0 on,
@ sixteen a store; r0 ends past them. Uses r4 and r6-r12.
.Lfill:
    tst     r0, #2
    cmpne   r4, #0
    strneh  r5, [r0], #2
    subne   r4, r4, #1
    mov     r6, r5
    mov     r7, r5
    mov     r8, r5
    subs    r4, r4, #16
    blt     2f
    mov     r9, r5
    mov     r10, r5
    mov     r11, r5
    mov     r12, r5
1:  stmia   r0!, {r5-r12}
    subs    r4, r4, #16
    bge     1b
2:  tst     r4, #8
    stmneia r0!, {r5-r8}
    tst     r4, #4
    stmneia r0!, {r5, r6}
    tst     r4, #2
    strne   r5, [r0], #4
    tst     r4, #1
    strneh  r5, [r0], #2
    mov     pc, lr

@ The pixels owed to a run cut where the last span ended (r12 of them), as many
@ as fit; then the words, if the span has room left.
.Lpending:                          @ the registers saved
    mov     r3, r0
    ldr     r0, [r3, #CUR_D]
    ldr     r1, [r3, #CUR_DEND]
    ldr     r5, [r3, #CUR_COLOUR]
    sub     r1, r1, r0
    cmp     r12, r1, lsr #1
    movls   r4, r12                 @ r4: the pixels to write now
    movhi   r4, r1, lsr #1
    sub     r2, r12, r4
    str     r2, [r3, #CUR_RUN]
    orr     r5, r5, r5, lsl #16
    bl      .Lfill
    str     r0, [r3, #CUR_D]
    mov     r0, r3
    cmp     r2, #0
    beq     .Lwords
    pop     {r0, r4-r11, lr}
    mov     r0, #0                  @ d is dend (see .Lleave)
    add     sp, sp, #4
    bx      lr
