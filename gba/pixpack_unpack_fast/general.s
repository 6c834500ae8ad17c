@ SPDX-License-Identifier: Zlib
@ The fast core's general path (see pixpack_unpack_fast.s).

@ ---- The general path ----
@
@ The words sixteen at a time from an aligned p, eight 32-bit words in
@ r4-r11, each word tested where it lies. A single pixel is one store; a run
@ of up to G_CHAIN pixels jumps into its position's chain of G_CHAIN stores,
@ far enough in to make n of them, and the chain runs on into the rest of its
@ half of the block (the first half then jumps to the second); a longer run
@ goes through g_fill. A block starts only where its 32 bytes fit before
@ pend, below the block threshold (r12 outside this path, kept at [sp,
@ #SP_G_SAVE]) and where G_MOST bytes, the most a block writes, fit before
@ dend (a longer run checks for its own room, g_room): r12 holds in its top
@ six bits 64 less the blocks that may start before pend or the threshold,
@ counted up a block, and below them the last d a block may start at, >> 6,
@ tested at each block. Runs of G_BIG pixels or more and a count
@ without its colour go back to the word-by-word path at their word, and so
@ does the path where the blocks run out, so that the block fast paths are
@ tried from the threshold on.
@
@ Expects: r0 d, r2 p (aligned), r12 as g_count leaves it, r3 as g_test does.
@ Leaves (g_leave_e, g_leave_o): r0, r2 and r4 in state E or O, r1 and r3 as
@ outside (limits), r12 the threshold again.
@
@ Registers: r0 and r2 as above, r4-r11 the block (p past it), r12 the
@ blocks and the d limit, lr the word just tested (at an even position: EORed with r3
@ so that a count leaves (G_CHAIN ^ n) << 17, the stores of its chain to
@ skip), r3 G_CHAIN << 17 but in g_fill, r1 scratch.
    .equ    G_CHAIN, 15             @ the longest run a position stores itself
    .equ    G_MOST, 16 * G_CHAIN    @ bytes a block writes at most: eight such runs
    .if     G_CHAIN & (G_CHAIN + 1)
    .error  "G_CHAIN is one less than a power of two (the EOR in g_at)"
    .endif

@ r3 := G_CHAIN << 17: a count word shifted by 17 and EORed with it leaves
@ (G_CHAIN - n) << 17 where n <= G_CHAIN.
.macro g_test
    mov     r3, #G_CHAIN << 17
.endm

@ Position j of the block, in the low half of \w when j is even, else in its
@ high half (asr: a count leaves lr negative).
.macro g_at j, w, wn
    .if \j % 2 == 0
    eors    lr, r3, \w, lsl #17     @ C: a count, lr its (G_CHAIN ^ n) << 17
    bcs     .Lg_cnt\j
    strh    \w, [d], #2
    .else
    movs    lr, \w, asr #16
    bmi     .Lg_cnt\j
    strh    lr, [d], #2
    .endif
.endm

.macro g_main j, w, wn
.Lg_pos\j:
    g_at    \j, \w, \wn
.endm

@ \m for position \j, with the word that holds it and the word after that.
.macro g_word m, j
    g_word_from \m, \j, 0, r4, r5, r6, r7, r8, r9, r10, r11, r4
.endm

.macro g_word_from m, j, i, w, wn, rest:vararg
    .if (\j >> 1) == \i
    \m      \j, \w, \wn
    .else
    g_word_from \m, \j, (\i + 1), \wn, \rest
    .endif
.endm

@ HI where no block may start at p and d (see r12 above).
.macro g_more
    adds    r12, r12, #1 << 26      @ CS: the blocks counted have run out
    cmpcc   d, r12, lsl #6          @ HI: d past the last a block may start at
.endm

@ The next block, or a new count of them where one may not start.
.macro g_next
    g_more
    bls     .Le_word_go
    b       .Lg_recount
.endm

@ The block from position p to the end of its half, then on.
.macro g_rest p
    .if \p <= 8
    .irp j, 0, 1, 2, 3, 4, 5, 6, 7
    .if \j >= \p
    g_word  g_at, \j
    .endif
    .endr
    b       .Lg_pos8
    .elseif \p == 9
    b       .Lg_pos9
    .else
    .irp j, 10, 11, 12, 13, 14, 15
    .if \j >= \p
    g_word  g_at, \j
    .endif
    .endr
    g_next
    .endif
.endm

@ On at position p after g_fill.
.macro g_after p
    .irp j, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
    .if \j == \p
    b       .Lg_pos\j
    .endif
    .endr
    .if \p == 16
    g_next
    .endif
.endm

@ A count at position k: at an even k its colour is the high half of \w, at
@ an odd k the low half of \wn. A run of up to G_CHAIN pixels jumps into the
@ position's chain of stores, G_CHAIN - n stores in; a longer one goes
@ through g_fill where g_room finds room for it; a colour word that is a
@ count goes back word by word (g_exit). At an even k lr holds
@ (G_CHAIN ^ n) << 17, below (G_CHAIN + 1) << 17 exactly where n <= G_CHAIN,
@ and the colour goes to r1 by asr, whose N then tells a count; at an odd k
@ lr holds the count word sign-extended.
.macro g_cnt k, w, wn
.Lg_cnt\k:
    .if \k % 2
    mov     lr, lr, lsl #17
    rsbs    r1, lr, #G_CHAIN << 17  @ CS: n <= G_CHAIN, r1 the stores to skip
    tstcs   \wn, #0x8000
    addeq   pc, pc, r1, lsr #15
    b       .Lg_long\k
    .rept   G_CHAIN
    strh    \wn, [d], #2
    .endr
    .else
    movs    r1, \w, asr #16         @ the colour; MI: it is a count (C stays set)
    cmppl   lr, #(G_CHAIN + 1) << 17  @ LO: n <= G_CHAIN, lr the stores to skip
    addlo   pc, pc, lr, lsr #15
    b       .Lg_long\k
    .rept   G_CHAIN
    strh    r1, [d], #2
    .endr
    .endif
    g_rest  (\k + 2)
.Lg_long\k:
    g_bad   \k, \w, \wn
    bne     .Lg_exit\k
    .if \k % 2
    mov     r1, lr
    .else
    mov     r1, \w, lsl #17
    .endif
    bl      .Lg_room                  @ HI: not here
    bhi     .Lg_exit\k
    .if \k % 2
    mov     r3, \wn, lsl #16
    orr     r3, r3, r3, lsr #16
    .else
    mov     r3, \w, lsr #16
    orr     r3, r3, r3, lsl #16
    .endif
    bl      .Lg_fill
    g_after (\k + 2)
.Lg_exit\k:
    .if \k % 2
    .ifnc \w, r4
    mov     r4, \w
    .endif
    sub     p, p, #(30 - 2 * \k)
    b       .Lg_leave_o
    .else
    sub     p, p, #(32 - 2 * \k)
    b       .Lg_leave_e
    .endif
.endm

@ NE (under \cond): the colour word of the count at position k is a count.
.macro g_bad k, w, wn, cond
    .if \k % 2
    tst\cond \wn, #0x8000
    .else
    tst\cond \w, #0x80000000
    .endif
.endm

@ r4-r11 := the block at p where d is 36 bytes or more before dend (with
@ less a block seldom fits), else on to \fail; r3 := dend - 32.
.macro g_load fail
    ldr     r3, [sp, #SP_LIMIT_D]
    sub     r12, r3, #4
    cmp     d, r12
    bhi     \fail
    ldmia   p, {r4-r11}
.endm

@ On to \stop where no block may start at p: at the p limit (g_enter).
.macro g_below_pend stop
    ldr     lr, [sp, #SP_G_PEND]
    cmp     p, lr
    bhs     \stop
.endm

@ Near dend: the block at p alone (p aligned, below the p limit, which
@ g_count checks) where the most its words can write fits before dend: a
@ pixel a word and n - 2 more for each count of 2 or more, which stands with
@ its colour word for n pixels (every word counts for none or more, wherever
@ the block stops; at \sum, the words loaded). Then on at \entry with r12
@ 2 << 26: no block after it, and the next one taken this way too. Else on
@ at \fail, which the tail follows. Uses r1, r3-r12 and lr.
.macro g_peek fail, entry, sum
    g_load  \fail
\sum:
    mov     lr, #0                  @ the n - 2 of the counts of 2 or more
    mov     r12, #0x80000000
    orr     r12, r12, #0x20000
    .irp w, r4, r5, r6, r7, r8, r9, r10, r11
    rsbs    r1, r12, \w, lsl #16    @ HS: the low half at or above 0x8002, r1 its n - 2 << 16
    addhs   lr, lr, r1, lsr #16
    subs    r1, \w, r12             @ the same for the high half
    addhs   lr, lr, r1, lsr #16
    .endr
    add     r1, d, lr, lsl #1       @ two bytes a pixel
    cmp     r1, r3
    bhi     \fail
    add     p, p, #32
    mov     r12, #2 << 26
    g_test
    b       \entry
.endm

@ As g_peek, first with a test that costs half as much: where no count in
@ the block is more than 3, it writes at most 24 pixels (each count of 3
@ stands with its colour word), so it fits where 48 bytes do. Then on at
@ \entry with r12 0, the next block first taken this way too. Where counts
@ are longer or dend is nearer, the block is weighed as g_peek does, at its
@ \sum.
    .equ    G_QUICK, 0x8003FFFF     @ a half at most 0x8003: a literal, or a count of up to 3
.macro g_quick fail, entry, sum
    g_load  \fail
    sub     r12, r3, #16
    cmp     d, r12                  @ 48 bytes before dend: g_peek's sum
    bhi     \sum
    mvn     r12, #~G_QUICK & 0xFF000000
    bic     r12, r12, #~G_QUICK & 0x00FF0000
    cmp     r12, r4, lsl #16        @ HS: the low half at most 0x8003
    cmphs   r12, r4                 @ HS: the high half too
    .irp w, r5, r6, r7, r8, r9, r10, r11
    cmphs   r12, \w, lsl #16
    cmphs   r12, \w
    .endr
    blo     \sum
    add     p, p, #32
    mov     r12, #0
    g_test
    b       \entry
.endm

@ Into the general path with r12 the threshold (r3 as outside it): the first
@ p no block may start at, the threshold or where its 32 bytes would pass
@ pend (a block takes all 16 words it reads), whichever comes first. Uses lr.
.macro g_enter
    str     r12, [sp, #SP_G_SAVE]
    add     lr, r3, #1
    cmp     lr, r12
    movhi   lr, r12
    str     lr, [sp, #SP_G_PEND]
.endm

@ r12 := the blocks that may start from here, at least one (see above), and
@ r3 as the general path has it; else on to \none with r12 lost, or, below
@ the p limit, to \near where d is too near dend for a block of G_MOST bytes
@ (there the last blocks of a span go one at a time where g_quick or g_peek
@ finds room for them, then the tail takes the rest, which costs less there than
@ the paths word by word). r1 and r3 are left as they were on the way to either.
@ Uses lr.
.macro g_count near, none
    ldr     r12, [sp, #SP_G_PEND]
    sub     r12, r12, p
    add     r12, r12, #31
    movs    r12, r12, asr #5        @ the blocks before the p limit
    ble     \none
    ldr     lr, [sp, #SP_G_DEND]
    cmp     d, lr
    bhi     \near
    cmp     r12, #63
    movhi   r12, #63
    rsb     r12, r12, #64
    mov     r12, r12, lsl #26
    orr     r12, r12, lr, lsr #6    @ and the last d, rounded down to 64 bytes
    g_test
.endm

@ A run of n > G_CHAIN pixels (r1 = n << 17) stays in the general path where
@ it is shorter than G_BIG pixels and fits before dend with the rest of its
@ block, the most that seven runs of G_CHAIN make (the next block checks d
@ for itself). Returns HI where it does not stay. Uses r3.
    .equ    G_BIG, 32
.Lg_room:
    cmp     r1, #G_BIG << 17
    bhs     1f
    ldr     r3, [sp, #SP_LIMIT_D]
    sub     r3, r3, #G_MOST - 2 * G_CHAIN - E_ROOM
    sub     r3, r3, d
    cmp     r3, r1, lsr #16
    blt     1f
    cmp     r3, r3                  @ LS
    mov     pc, lr
1:  cmp     r1, #0                  @ HI
    mov     pc, lr

@ Stores n > 1 pixels (r1 = n << 17) of r3 (the colour in both halves) from
@ r0 on, and returns to lr with r3 as the general path has it. r4-r12 are kept.
.Lg_fill:
    tst     d, #2
    strneh  r3, [d], #2
    subne   r1, r1, #1 << 17
    subs    r1, r1, #8 << 17
    blo     2f
1:  str     r3, [d], #4            @ eight pixels a turn
    str     r3, [d], #4
    str     r3, [d], #4
    str     r3, [d], #4
    subs    r1, r1, #8 << 17
    bhs     1b
2:  movs    r1, r1, lsl #13         @ the 0 to 7 left, in bits 17-19: C 4, N 2
    strcs   r3, [d], #4
    strcs   r3, [d], #4
    strmi   r3, [d], #4
    tst     r1, #1 << 30
    strneh  r3, [d], #2
    g_test
    mov     pc, lr

                            @ state E: d may be up to 4 bytes past its limit
.Le_word:
    cmp     p, r12                 @ blocks may be tried
    bhs     .Lg_blocks
    g_enter
    g_count .Lg_peek_e, .Lg_stop
.Le_word_go:
    ldmia   p!, {r4-r11}
    .irp j, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
    g_word  g_main, \j
    .endr
    g_next
.Lg_recount:
    cmp     r12, #1 << 26           @ after a block g_quick took (r12 0, counted up once):
    beq     .Lg_peek_next           @ d is near dend still
    cmp     r12, #3 << 26           @ after one g_peek took (2 << 26)
    beq     .Lg_peek_next_x
    g_count .Lg_peek_r, .Lg_stop_at
    b       .Le_word_go
.Lg_peek_next:
    g_below_pend .Lg_stop_at
.Lg_peek_r = .Lg_peek_e                @ near dend below the p limit: one block more?
.Lg_peek_e:
    g_quick .Lg_peek_none, .Lg_pos0, .Lg_sum_e
.Lg_peek_o:
    g_quick .Lg_peek_no, .Lg_pos1, .Lg_sum_o
.Lg_peek_next_x:
    g_below_pend .Lg_stop_at
.Lg_peek_e_x:
    g_peek  .Lg_peek_none, .Lg_pos0, .Lg_sum_e
.Lg_peek_o_x:
    g_peek  .Lg_peek_no, .Lg_pos1, .Lg_sum_o
.Lg_peek_no:
    add     p, p, #2                @ the high half of the word at p is next
.Lg_peek_none:
    ldr     r12, [sp, #SP_G_SAVE]
    b       .Lexit_e
.Lg_stop_at:
    limits
.Lg_stop:
    ldr     r12, [sp, #SP_G_SAVE]
@ The general path has stopped: near an end, word by word; at r12, blocks
@ of singles and runs of 2 (m_try takes d two bytes off too).
.Lg_blocks:
    cmp     p, r12
    blo     .Le_check_w
    ldr     lr, [sp, #SP_S_SKIP]            @ blocks have failed here lately: word by word
    cmp     lr, #S_AGAIN * 4
    bhs     .Le_check_w
    cmp     d, r1
    bhi     .Lexit_e
    b       .Lm_try

                            @ state O: the next word is the high half of r4
.Lo_word:
    sub     lr, p, #4
    cmp     lr, r12                 @ blocks may be tried: word by word
    bhs     .Lo_check_w
    sub     p, p, #4
    g_enter
    g_count .Lg_peek_o, .Lo_stop
    ldmia   p!, {r4-r11}
    b       .Lg_pos1
.Lo_stop:
    add     p, p, #4
    ldr     r12, [sp, #SP_G_SAVE]
    b       .Lo_check_w

@ Word by word from the general path: r1, r3 and r12 as outside it.
.Lg_leave_e:
    limits
    ldr     r12, [sp, #SP_G_SAVE]
    b       .Le_check_w
.Lg_leave_o:
    limits
    ldr     r12, [sp, #SP_G_SAVE]
    b       .Lo_check_w

    g_cnt   0, r4, r5
    g_cnt   1, r4, r5
    g_cnt   2, r5, r6
    g_cnt   3, r5, r6
    g_cnt   4, r6, r7
    g_cnt   5, r6, r7
    g_cnt   6, r7, r8
    g_cnt   7, r7, r8
    g_cnt   8, r8, r9
    g_cnt   9, r8, r9
    g_cnt   10, r9, r10
    g_cnt   11, r9, r10
    g_cnt   12, r10, r11
    g_cnt   13, r10, r11
    g_cnt   14, r11, r4

.Lg_cnt15:                            @ its colour starts the next block
    mov     r1, lr, lsl #17
    g_more                          @ that block is one of those counted
    bhi     .Lg_recount15
.Lg_cnt15_go:
    ldmia   p!, {r4-r11}
    rsbs    lr, r1, #G_CHAIN << 17  @ CS: n <= G_CHAIN, lr the stores to skip
    tstcs   r4, #0x8000
    addeq   pc, pc, lr, lsr #15
    b       .Lg_exit15_loaded
    .rept   G_CHAIN
    strh    r4, [d], #2
    .endr
    b       .Lg_pos1
.Lg_exit15_loaded:
    sub     p, p, #32
    ldr     r4, [p, #-4]
    b       .Lg_leave_o
.Lg_recount15:                        @ the blocks counted end here: more from here on?
    cmp     r12, #1 << 26           @ after a block g_quick took: near dend still
    beq     .Lg_peek15
    cmp     r12, #3 << 26           @ after one g_peek took
    beq     .Lg_peek15_x
    g_count .Lg_near15, .Lg_exit15
    b       .Lg_cnt15_go
.Lg_peek15:                           @ one more below the p limit?
    g_below_pend .Lg_exit15
.Lg_near15:                           @ near dend: the block from the count on, where it fits
    sub     p, p, #4                @ as from state O, the count the high half of the word at p
    b       .Lg_peek_o
.Lg_peek15_x:
    g_below_pend .Lg_exit15
    sub     p, p, #4
    b       .Lg_peek_o_x
.Lg_exit15:
    mov     r4, r11
    b       .Lg_leave_o
