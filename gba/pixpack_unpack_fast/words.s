@ SPDX-License-Identifier: Zlib
@ The fast core's words one at a time in state E at a word boundary, and the
@ blocks of equal runs; first the fill of a run, shared with words_o.s.

@ The branch after m pixels: from an aligned d a run of 2 ends aligned and
@ one of 3 two bytes off (the odd half of the table passes them swapped).
.macro fill_next m, next, two, three, mid
    .if \m >= 4 && \m <= G_MID
    .ifnb \mid
    b       \mid
    .else
    b       \next
    .endif
    .elseif \m == 2
    .ifnb \two
    b       \two
    .else
    b       \next
    .endif
    .elseif \m == 3
    .ifnb \three
    b       \three
    .else
    b       \next
    .endif
    .else
    b       \next
    .endif
.endm

@ Fills n pixels (lr = n << 17, n > 0) at r0 with r5 and continues at \next,
@ or, after a run of 2 or 3 from the table, at \short_a when r0 ends aligned
@ and at \short_o when it ends two bytes off (either may be left out), and
@ after a run of 4 to G_MID at \mid, with C set (clear when the run was longer).
@ r0 ends 2n bytes on; r5-r10 and lr are used up, r4 and r11 kept.
.macro fill next, short_a, short_o, mid
    rsbs    r6, lr, #13 << 17       @ C set: up to 13
    bcc     3f
1:  and     r6, r0, #2
    add     r6, lr, r6, lsl #20     @ a table of 16 lengths for each alignment of d
    add     pc, pc, r6, lsr #12     @ eight instructions a length
    nop
    .irp m, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
    .if \m < 14                     @ d aligned
    .rept \m / 2
    str     r5, [r0], #4
    .endr
    .if \m % 2
    strh    r5, [r0], #2
    .endif
    fill_next \m, \next, \short_a, \short_o, \mid
    .rept 7 - \m / 2 - \m % 2
    nop
    .endr
    .else
    .rept 8
    nop
    .endr
    .endif
    .endr
    .irp m, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13   @ d two bytes off
    .if \m
    strh    r5, [r0], #2
    .rept (\m - 1) / 2
    str     r5, [r0], #4
    .endr
    .if (\m - 1) % 2
    strh    r5, [r0], #2
    .endif
    fill_next \m, \next, \short_o, \short_a, \mid
    .rept 6 - (\m - 1) / 2 - (\m - 1) % 2
    nop
    .endr
    .else
    b       \next
    .rept 7
    nop
    .endr
    .endif
    .endr
3:  tst     r0, #2
    strneh  r5, [r0], #2
    subne   lr, lr, #1 << 17
    mov     r6, r5
    mov     r7, r5
    mov     r8, r5
    mov     r9, r5
    mov     r10, r5
2:  stmia   r0!, {r5-r10}           @ twelve pixels a store
    sub     lr, lr, #12 << 17
    cmp     lr, #12 << 17
    bhs     2b
    b       1b                      @ C clear: \mid knows a long run
.endm

@ State E word by word, at a word boundary: d may be up to 4 bytes past its limit.
.Le_check_w:
    cmp     d, r1
    bhi     .Lexit_e
.Le_word_w:                           @ d within its limit: two words at once
    cmp     p, r3
    bhi     .Lexit_e
    ldmia   p!, {r4, r11}
    tst     r4, #0x8000
    beq     .Le_literal_first
.Le_run:
    movs    lr, r4, lsl #17
    beq     .Lexit_e_loaded2          @ a run of none: fill cannot take it
    add     r6, d, lr, lsr #16
    subs    r6, r1, r6              @ negative when it ends near dend: the C code takes it
    tstpl   r4, #0x80000000         @ or when no colour word follows the count
    bmi     .Lexit_e_loaded2
    mov     r5, r4, lsr #16
    orr     r5, r5, r5, lsl #16
    fill    .Le_second, .Le_second_short, .Le_second_short_o, .Le_second_g
@ Equal runs: on to \none (e_pairs_none) unless the eight words at p are there
@ to read and the \bytes a block stores fit before dend.
.macro e_fits bytes, none=.Le_pairs_none
    cmp     p, r3
    bhi     \none
    .if \bytes >= E_ROOM
    add     lr, d, #\bytes - E_ROOM
    .else
    sub     lr, d, #E_ROOM - \bytes
    .endif
    cmp     lr, r1
    bhi     \none
.endm

@ Each register less c (r12), and all of them ORed together into lr.
.macro e_less first, second, rest:vararg
    e_sub   \first, \second, \rest
    orr     lr, \first, \second
    e_orr   \rest
.endm

.macro e_sub r, rest:vararg
    sub     \r, \r, r12
    .ifnb \rest
    e_sub   \rest
    .endif
.endm

.macro e_orr r, rest:vararg
    .ifnb \r
    orr     lr, lr, \r
    e_orr   \rest
    .endif
.endm

@ On to e_pairs_none unless lr, the words less c ORed together, holds nothing
@ but the low halves and the colours' bit 15: every count was the same.
.macro e_alike
    bic     lr, lr, #0x7F000000
    bics    lr, lr, #0x00FF0000
    bne     .Le_pairs_none
.endm

@ Two runs of the same length: runs of 2 and of 3 go a block at a time from an
@ aligned d, eight and four count-colour words a block (in r12 their count word),
@ tried wherever two such runs meet, whatever the threshold in r12 says: a
@ failed block costs little, and a stretch of them left word by word much.
.Le_same_runs:
    mov     lr, r4, lsl #17
    cmp     lr, #3 << 17
    bhi     .Le_run
    tst     d, #2
    bne     .Le_same_odd
    cmp     lr, #3 << 17
    sub     p, p, #8
    mov     r12, #0x8000
    beq     .Le_triples               @ flags still from the cmp: n is 3
    cmp     lr, #2 << 17
    bne     .Le_pairs_none
    orr     r12, r12, #2
.Le_pairs:                            @ c = count + (colour << 16) - 0x8002 holds the colour
    e_fits  32, .Le_pairs_4
    ldmia   p, {r4-r11}
    e_less  r4, r5, r6, r7, r8, r9, r10, r11
    e_alike
    orr     r4, r4, r4, lsr #16
    orr     r5, r5, r5, lsr #16
    orr     r6, r6, r6, lsr #16
    orr     r7, r7, r7, lsr #16
    orr     r8, r8, r8, lsr #16
    orr     r9, r9, r9, lsr #16
    orr     r10, r10, r10, lsr #16
    orr     r11, r11, r11, lsr #16
    stmia   d!, {r4-r11}
    add     p, p, #32
    b       .Le_pairs
.Le_pairs_4:                          @ near dend: four a block
    e_fits  16
    ldmia   p, {r4-r7}
    e_less  r4, r5, r6, r7
    e_alike
    orr     r4, r4, r4, lsr #16
    orr     r5, r5, r5, lsr #16
    orr     r6, r6, r6, lsr #16
    orr     r7, r7, r7, lsr #16
    stmia   d!, {r4-r7}
    add     p, p, #16
    b       .Le_pairs_4

.Le_triples:                          @ two runs of 3 are three 32-bit stores
    orr     r12, r12, #3
.Le_triples_block:
    e_fits  24, .Le_triples_2
    ldmia   p, {r8-r11}
    e_less  r8, r9, r10, r11
    e_alike
    orr     r4, r8, r8, lsr #16
    orr     r5, r9, r8, lsr #16
    orr     r6, r9, r9, lsr #16
    orr     r7, r10, r10, lsr #16
    orr     r8, r11, r10, lsr #16
    orr     r9, r11, r11, lsr #16
    stmia   d!, {r4-r9}
    add     p, p, #16
    b       .Le_triples_block
.Le_triples_2:                        @ near dend: two a block
    e_fits  12
    ldmia   p, {r8, r9}
    sub     r8, r8, r12
    sub     r9, r9, r12
    orr     lr, r8, r9
    e_alike
    orr     r4, r8, r8, lsr #16
    orr     r5, r9, r8, lsr #16
    orr     r6, r9, r9, lsr #16
    stmia   d!, {r4-r6}
    add     p, p, #8
    b       .Le_triples_2

.Le_pairs_none:                       @ none from here: the next eight words word by word
    add     r12, p, #32
    b       .Le_word

.Le_same_odd:                         @ d two bytes off: one run of 3 makes it aligned
    tst     r4, #0x80000000
    bne     .Le_run
    cmp     lr, #2 << 17
    beq     .Le_same_odd_pairs
    cmp     lr, #3 << 17
    bne     .Le_run
    mov     r5, r4, lsr #16
    orr     r5, r5, r5, lsl #16
    strh    r5, [d], #2
    str     r5, [d], #4
    sub     p, p, #4
    b       .Le_word
