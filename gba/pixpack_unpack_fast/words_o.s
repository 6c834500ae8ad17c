@ SPDX-License-Identifier: Zlib
@ The fast core's words one at a time after the blocks: state E after a run
@ of 2 or 3 and its literal blocks, then state O.

.Le_second_short_o:                   @ a run of 2 or 3 to an odd d: with one pixel more
    tst     r11, #0x8000            @ d is aligned and the words two bytes out of step
    bne     .Le_second
    mov     lr, r11
    sub     r5, p, #4
    cmp     r5, r12
    blo     .Le_second
    strh    lr, [d], #2
    mov     r4, r11
    b       .Lm2_try

.Le_second_short:                     @ a run of 2 or 3 to an aligned d, then a single:
    tst     r11, #0x8000            @ singles and runs of 2?
    beq     .Le_second_try
.Le_second:                           @ the second word of the two
    mov     r4, r11
.Le_loaded:
    tst     r4, #0x8000
    beq     .Le_literal
    movs    lr, r4, lsl #17
    beq     .Lexit_e_loaded
    add     r6, d, lr, lsr #16
    subs    r6, r1, r6
    tstpl   r4, #0x80000000
    bmi     .Lexit_e_loaded
    mov     r5, r4, lsr #16
    orr     r5, r5, r5, lsl #16
    fill    .Le_word_w, .Le_word_short, .Le_word_short, .Le_word_g
.Le_word_g:                           @ a run of 4 to G_MID: the general path for a while
    bcc     .Le_word_w
    add     r12, p, #G_AHEAD
    b       .Le_word

.Le_second_g:                         @ a run of 4 to G_MID: the general path for a while
    bcc     .Le_second
    sub     p, p, #4
    add     r12, p, #G_AHEAD
    b       .Le_word

.Le_second_try:
    sub     lr, p, #4
    cmp     lr, r12
    blo     .Le_second
    mov     p, lr
    b       .Lm_try

.Le_word_short:                       @ after a run of 2 or 3: are more of them coming?
    cmp     p, r3
    bhi     .Lexit_e
    ldmia   p!, {r4, r11}
    tst     r4, #0x8000
    beq     .Le_literal_first
    eor     lr, r4, r11
    movs    lr, lr, lsl #16         @ two counts alike: perhaps a stretch of equal runs
    subne   p, p, #8              @ else the general path for a while
    addne   r12, p, #G_AHEAD
    bne     .Le_word
    b       .Le_same_runs

@ After a block of literals fails at a count word, the next L_AGAIN bytes go
@ to the general path: where single pixels come with a longer run every few
@ words, trying again right past the count costs more than the blocks save.
    .equ    L_AGAIN, 256
.Le_literal:
    tst     r4, #0x80000000
    tsteq   d, #2
    bne     .Le_literal_alone         @ the high half is a count, or d is odd
    str     r4, [d], #4
.Le_block:                            @ literals from an aligned p to an aligned d
    cmp     p, r12
    blo     .Le_word
    cmp     p, r3
    bhi     .Le_word
    add     lr, d, #32
    cmp     lr, r1
    bhi     .Le_word
    ldmia   p, {r4-r11}
    orr     lr, r4, r5
    orr     lr, lr, r6
    orr     lr, lr, r7
    orr     lr, lr, r8
    orr     lr, lr, r9
    orr     lr, lr, r10
    orr     lr, lr, r11
    tst     lr, #0x8000
    tsteq   lr, #0x80000000
    bne     .Le_block_failed
    stmia   d!, {r4-r11}
    add     p, p, #32
    b       .Le_block
.Le_block_failed:                     @ a count word among them: no block for a while
    add     r12, p, #L_AGAIN
    add     p, p, #4
    b       .Le_loaded

.Le_literal_alone:
    strh    r4, [d], #2
    b       .Lo_word

@ State O word by word, at a word boundary: the next word is the high half of r4.
.Lo_check_w:
    cmp     d, r1
    bhi     .Lexit_o
.Lo_word_w:
    tst     r4, #0x80000000
    bne     .Lo_count
.Lo_literal_word:
    tst     d, #2
    bne     .Lo_literal
.Lo_block:                            @ literals stitched from two words each
    cmp     p, r12
    blo     .Lo_literal
    cmp     p, r3
    bhi     .Lo_literal
    add     lr, d, #28
    cmp     lr, r1
    bhi     .Lo_literal
    ldmia   p, {r5-r11}
    orr     lr, r5, r6
    orr     lr, lr, r7
    orr     lr, lr, r8
    orr     lr, lr, r9
    orr     lr, lr, r10
    orr     lr, lr, r11
    tst     lr, #0x8000
    tsteq   lr, #0x80000000
    bne     .Lo_block_failed
    stitch_pairs r4, r5, r6, r7, r8, r9, r10, r11
    stmia   d!, {r4-r10}
    mov     r4, r11
    add     p, p, #28
    b       .Lo_word
.Lo_block_failed:
    add     r12, p, #L_AGAIN - 4
.Lo_literal:
    mov     lr, r4, lsr #16
    strh    lr, [d], #2
    b       .Le_word

.Lo_count:                            @ the colour is the low half of the next word
    cmp     p, r3
    bhi     .Lexit_o
    mov     lr, r4, lsr #16
    movs    lr, lr, lsl #17
    beq     .Lexit_o
    ldmia   p!, {r4, r11}
    add     r6, d, lr, lsr #16
    subs    r6, r1, r6
    movpls  r7, r4, lsl #16
    bmi     .Lexit_o_loaded2
    orr     r5, r7, r7, lsr #16
    fill    .Lo_second, .Lo_second_short_a, .Lo_second_short, .Lo_second_g
.Lo_second_g:                         @ a run of 4 to G_MID: the general path for a while
    bcc     .Lo_second
    sub     p, p, #4
    add     r12, p, #G_AHEAD
    b       .Lo_word

.Lo_second:                           @ the next word is the high half of r4, then r11
    tst     r4, #0x80000000
    beq     .Lo_second_literal
    mov     lr, r4, lsr #16
    movs    lr, lr, lsl #17
    beq     .Lexit_o_loaded
    mov     r4, r11
    add     r6, d, lr, lsr #16
    subs    r6, r1, r6
    movpls  r7, r4, lsl #16
    bmi     .Lexit_o_loaded
    orr     r5, r7, r7, lsr #16
    fill    .Lo_word_w, , , .Lo_word_g
.Lo_word_g:
    bcc     .Lo_word_w
    add     r12, p, #G_AHEAD
    b       .Lo_word
.Lo_second_short_a:                   @ after a run of 2 or 3 to an aligned d, the words
    tst     r4, #0x80000000         @ two bytes out of step: singles and runs of 2?
    bne     .Lo_second
    sub     p, p, #4
    b       .Lm2_try

.Lo_second_short:                     @ after a run of 2 or 3 to an odd d: singles and runs of 2?
    sub     lr, p, #4              @ one pixel makes d aligned, and the rest go in step
    cmp     lr, r12
    blo     .Lo_second
    tst     r4, #0x80000000
    beq     .Lo_short_single
    mov     lr, r4, lsr #16         @ a count: only a run of 2 with its colour after it
    eor     lr, lr, #0x8000
    cmp     lr, #2
    bne     .Lo_second
    tst     r11, #0x8000
    bne     .Lo_second
    strh    r11, [d], #2           @ its first pixel; the colour word stands for the second
    sub     p, p, #4
    b       .Lm_try
.Lo_short_single:
    mov     lr, r4, lsr #16
    strh    lr, [d], #2
    sub     p, p, #4
    b       .Lm_try
.Lo_second_literal:
    sub     p, p, #4
    b       .Lo_literal_word
