@ The fast core of pixpack_unpack for the GBA: ARM code in IWRAM.
@
@ void pixpack_bulk(struct pixpack_cursor *c)
@   c: uint16_t *d, *dend; const uint16_t *p, *pend; uint32_t run, colour
@
@ First writes the pixels still owed to c->run, as many as fit. Then unpacks
@ words from p to d up to dend or pend exactly, a run that does not fit
@ stored up to dend with the rest left in c->run and c->colour, and hands back
@ early only at a count word not followed by a colour word (the C reports
@ it). It never reads an aligned 32-bit word that holds none of the words
@ from p to pend, and stores nothing outside d .. dend.
@
@ Away from the ends the words are read 32 bits at a time. In state E the
@ next word is the low half of the word at p (p is aligned); in state O it is
@ the high half of r4, and p points past that word. Runs of literals move
@ eight or seven 32-bit words a block; runs are stored 32 bits at a time;
@ stretches of single pixels and runs of 2 in any order go eight words a
@ block too, with the words in step with the pixels (m_try) or two bytes off
@ them (m2_try): where runs of 2 are few, blocks that test each 32-bit word on
@ its own, take runs of 3 too and stop at the first other run (s_try_a,
@ s_try_o); where they are many, blocks that test the eight at once. The
@ general path takes everything else sixteen words a block; the tail
@ (exit_e) the last words before either end, one at a time.
@
@ What the block paths learn about the words (where blocks fail, the mode of
@ the dense ones, the stretches of runs of 3 left to the other paths for
@ S_AWAY bytes) lives in this call's frame and, from one call to the next,
@ in c->learnt, with the threshold r12 had where the tail took over: a
@ picture unpacked in many short spans takes the paths it takes in one.
@ Each call starts with the general path where that threshold lies well
@ ahead of p (or S_AWAY bytes on where blocks of singles have failed lately),
@ else in state E with the dense blocks where they are the mode, or with
@ blocks at once past the threshold where they have been tried before, else
@ word by word, which then picks the path.
@
@ The sections below, in order: the entry and its frame; the general path;
@ the word-by-word paths of states E and O with their equal-run blocks; the
@ blocks of singles and runs of 2 (dense, m_*; sparse, s_*); the tail, the
@ fill it shares with the run left from the last span.
@
@ Registers outside the general path and the blocks: r0 d, r1 dend - E_ROOM
@ bytes, r2 p (aligned), r3 pend - E_ROOM bytes, r4 current word, r5 colour in
@ both halves, r12 no block tried below this p (set where one failed), lr
@ run length << 17 or scratch.

@ After a run of 4 to G_MID pixels, or two unlike runs of 2 or 3, the general
@ path takes the next G_AHEAD bytes of words: faster there than word by word.
@ Offsets into struct pixpack_cursor (checked in pixpack_unpack.c).
    .equ    CUR_D, 0
    .equ    CUR_DEND, 4
    .equ    CUR_P, 8
    .equ    CUR_PEND, 12
    .equ    CUR_RUN, 16
    .equ    CUR_COLOUR, 20
    .equ    CUR_LEARNT, 24          @ SP_S_FROM, SP_S_SKIP ^ 32, r12 at the tail, SP_S_THICK

    .equ    G_MID, 8
    .equ    G_AHEAD, 1200

    .section .iwram, "ax", %progbits
    .arm
    .align 2
    .global pixpack_bulk
    .type pixpack_bulk, %function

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

@ The paths away from the ends stop where d or p passes its limit, dend or
@ pend less E_ROOM bytes: they may run up to 4 bytes past it and read or
@ write a block from there.
    .equ    E_ROOM, 32

@ r1 and r3 again: the limits of d and p, from the frame.
.macro limits
    ldr     r1, [sp, #SP_LIMIT_D]
    ldr     r3, [sp, #SP_LIMIT_P]
.endm

pixpack_bulk:
    sub     sp, sp, #4              @ SP_G_SAVE
    push    {r0, r4-r11, lr}        @ SP_CURSOR
    ldr     r12, [r0, #CUR_RUN]
    cmp     r12, #0
    bne     .Lpending
@ The frame of the words' paths, from sp up: four words of the block paths'
@ heuristics, the limits, the cursor and the saved registers, and the
@ general path's block threshold.
    .equ    SP_S_FROM, 0            @ blocks of singles and runs of 2 from this p on
    .equ    SP_S_SKIP, 4            @ the distance to skip after a failed one; bit 0: dense
    .equ    SP_S_START, 8           @ d where the last stretch of them began
    .equ    SP_S_THICK, 12          @ d at the last of them with two runs of 3 or more
    .equ    SP_LIMIT_D, 16          @ dend - E_ROOM, r1 outside the general path
    .equ    SP_LIMIT_P, 20          @ pend - E_ROOM, r3 there
    .equ    SP_G_DEND, 24           @ dend - G_MOST - 8: no block starts past it
    .equ    SP_G_PEND, 28           @ no block starts at or past this p (g_enter)
    .equ    SP_CURSOR, 32           @ c
    .equ    SP_G_SAVE, SP_CURSOR + 40   @ past the cursor and r4-r11, lr: r12 of the others
.Lwords:                            @ r0 c, the registers saved
    add     r12, r0, #CUR_LEARNT
    ldm     r12, {r4-r7}
    eor     r5, r5, #32
    ldm     r0, {r0-r3}
    sub     r8, r1, #E_ROOM
    sub     r9, r3, #E_ROOM
    sub     r10, r1, #G_MOST + 8
    push    {r4-r11}                @ SP_S_FROM ... SP_G_PEND (SP_S_START, SP_G_PEND set before use)
    mov     r12, r6
    cmp     r5, #S_AGAIN * 4        @ blocks of singles have failed lately: the general path
    addhs   r11, r2, #S_AWAY        @ for S_AWAY bytes, the span or more, rather than
    cmphs   r11, r12                @ finding that again word by word
    movhi   r12, r11
    mov     r1, r8
    mov     r3, r9
    b       .Lenter_at
@ In the words' paths r0 is always d and r2 always p.
    d       .req r0
    p       .req r2
.Lenter:                            @ r0-r3 d, dend, p, pend
    sub     r1, r1, #E_ROOM
    sub     r3, r3, #E_ROOM
    mov     r12, #0
.Lenter_at:
    cmp     d, r1
    bhi     .Lexit_e
    tst     p, #2
    bne     .Lenter_o
    add     lr, p, #64              @ well below the threshold: the general path
    cmp     lr, r12
    blo     .Le_word
    ldr     lr, [sp, #SP_S_SKIP]    @ in the mode of the dense blocks: those
    tst     lr, #1
    bne     .Lm_try
    ldr     lr, [sp, #SP_S_FROM]    @ blocks of singles tried before, and p at or past a
    cmp     lr, #1                  @ threshold a call before left: blocks at once
    cmphs   p, r12
    cmphs   r12, #1
    bhs     .Le_word
    b       .Le_check_w
.Lenter_o:
    cmp     p, r3                  @ the word before p shares its 32 bits: safe to read
    bhi     .Lexit_e
    bic     p, p, #3
    ldr     r4, [p], #4
    b       .Lo_word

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

@ Near dend: the block at p alone (p aligned, below the p limit, which
@ g_count checks) where the most its words can write fits before dend: a
@ pixel a word and n - 2 more for each count of 2 or more, which stands with
@ its colour word for n pixels (every word counts for none or more, wherever
@ the block stops). Then on at \entry with r12 0 (no block after it), else at
@ \fail, which the tail follows. Uses r1, r3-r12 and lr.
.macro g_peek fail, entry
    ldr     r3, [sp, #SP_LIMIT_D]   @ dend - 32
    sub     r12, r3, #4
    cmp     d, r12                  @ 36 bytes before dend: with less a block seldom fits
    bhi     \fail
    ldmia   p, {r4-r11}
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
@ (there the last blocks of a span go one at a time where g_peek finds room
@ for them, then the tail takes the rest, which costs less there than the
@ paths word by word). r1 and r3 are left as they were on the way to either.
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
    cmp     r12, #1 << 26           @ after a block g_peek took (r12 0, counted up once):
    beq     .Lg_peek_next           @ d is near dend still
    g_count .Lg_peek_r, .Lg_stop_at
    b       .Le_word_go
.Lg_peek_next:
    ldr     lr, [sp, #SP_G_PEND]
    cmp     p, lr
    bhs     .Lg_stop_at
.Lg_peek_r = .Lg_peek_e                @ near dend below the p limit: one block more?
.Lg_peek_e:
    g_peek  .Lg_peek_none, .Lg_pos0
.Lg_peek_o:
    g_peek  .Lg_peek_no, .Lg_pos1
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
    g_count .Lg_near15, .Lg_exit15
    b       .Lg_cnt15_go
.Lg_near15:                           @ near dend: the block from the count on, where it fits
    sub     p, p, #4                @ as from state O, the count the high half of the word at p
    b       .Lg_peek_o
.Lg_exit15:
    mov     r4, r11
    b       .Lg_leave_o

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

@ A block two bytes out of step: r3 (the word before, in its low half) and the
@ eight words read into r4-r11 become the pairs of pixels r3-r10; r11 keeps
@ the high half of the last word for the next block.
.macro stitch8
    orr     r3, r3, r4, lsl #16
    stitch_pairs r4, r5, r6, r7, r8, r9, r10, r11
    mov     r11, r11, lsr #16
.endm

@ Each of \r and on takes the high half of its own word and the low half of
@ the next one's, up to the last, which is left as it is.
.macro stitch_pairs r, rn, rest:vararg
    .ifnb \rn
    mov     \r, \r, lsr #16
    orr     \r, \r, \rn, lsl #16
    stitch_pairs \rn, \rest
    .endif
.endm

@ Singles and runs of 2 in any order, p and d both aligned. Each count word is
@ then replaced by the colour word after it, and pixels and words stay in step:
@ eight 32-bit words in, eight out, plus one word read ahead. A block is stored
@ only when every count in it is exactly 0x8002 and no two counts are
@ neighbours; else nothing of it is stored and the words go one by one.
@
@ Per word w (next word n): the flags of w | (w ror 16) give N for "a count in
@ w" and C for "the low half is a count". A low count is turned to the high
@ half (w ror 16), so the count is always high: subtracting 0x8002 there
@ leaves the rest, which joins lr (it must stay clear in bits 15-31: the count
@ was 0x8002 and the other half a colour). A low count then takes its colour
@ twice (adds, which clears N); a high count takes the low half of n
@ (adds: N set when that is a count too, and then the next word is taken as
@ a high count whose other half has bit 15 set, which lr catches).
@
@ Registers: r0 d, r2 p, r3 w0 (read ahead), r4-r10 w1-w7, r11 the word after,
@ r12 0x8002 with the blocks left in the high half, lr the flags, r1 scratch.
.macro mixed w, n, first
    .if \first
    orrs    r1, \w, \w, ror #16
    .else
    orrpls  r1, \w, \w, ror #16
    .endif
    movcs   \w, \w, ror #16
    submi   \w, \w, r12, lsl #16
    orrmi   lr, lr, \w
    addcss  \w, \w, \w, lsl #16
    addmis  \w, \w, \n, lsl #16
.endm

@ The block r3-r10 (r11 the word after it) through mixed: stored, with r3 the
@ word after and the blocks left counted down (C clear: none), or on to \fail.
.macro mixed8 fail
    mixed   r3, r4, 1
    mixed   r4, r5, 0
    mixed   r5, r6, 0
    mixed   r6, r7, 0
    mixed   r7, r8, 0
    mixed   r8, r9, 0
    mixed   r9, r10, 0
    mixed   r10, r11, 0
    movpls  r1, lr, lsr #15         @ N: the last count has a count after it
    bne     \fail
    stmia   d!, {r3-r10}
    mov     r3, r11
    subs    r12, r12, #1 << 16
.endm

@ r12 := the dense blocks that fit before dend and before pend, counted from
@ the first word a block reads (r3 + \ahead - r2 bytes to pend), in its high
@ half, else on to \none; and on to \sparse unless the mode is dense. Marks d
@ as where the stretch began. Uses \tmp and lr.
.macro m_count tmp, ahead, none, sparse
    str     d, [sp, #SP_S_START]
    add     lr, r1, #E_ROOM
    sub     lr, lr, d              @ bytes to dend
    add     \tmp, r3, #\ahead
    sub     \tmp, \tmp, p
    cmp     \tmp, lr
    movlt   lr, \tmp
    movs    lr, lr, asr #5
    ble     \none
    cmp     lr, #0x8000
    movhs   lr, #0x8000
    mov     r12, lr, lsl #16
    ldr     lr, [sp, #SP_S_SKIP]            @ bit 0: a dense stretch, for these blocks
    tst     lr, #1
    beq     \sparse
.endm

@ Dense blocks two a turn, each read into r4-r11 (and stitched where \stitch),
@ until the blocks run out (on to \out) or one fails (\failed).
.macro m_pairs out, failed, stitch
1:  ldmia   p!, {r4-r11}
    .if \stitch
    stitch8
    .endif
    mixed8  \failed
    bcc     \out
    ldmia   p!, {r4-r11}
    .if \stitch
    stitch8
    .endif
    mixed8  \failed
    bcs     1b
    b       \out
.endm

@ The sparse blocks from now on, where dense ones have failed.
.macro m_sparse
    ldr     lr, [sp, #SP_S_SKIP]
    bic     lr, lr, #1
    str     lr, [sp, #SP_S_SKIP]
.endm

.Lm_try:                              @ p (next word) aligned, blocks allowed from r12 on
    cmp     p, r12
    ldrhs   lr, [sp, #SP_S_FROM]
    cmphs   p, lr
    blo     .Lm_none
    m_count r4, 30, .Lm_none, .Ls_try_a @ less the half read ahead
    tst     d, #2                  @ the dense blocks want d aligned
    bne     .Ls_try_a
    orr     r12, r12, #0x8000
    orr     r12, r12, #2
    mov     lr, #0                  @ the first two words first: a failed block costs more
    ldmia   p, {r3-r5}
    mixed   r3, r4, 1
    mixed   r4, r5, 0
    movpls  r1, lr, lsr #15
    bne     .Lm_probe_failed
    ldr     r3, [p], #4
.Lm_block:
    subs    r12, r12, #1 << 16
    bcc     .Lm_out
    m_pairs .Lm_out, .Lm_failed, 0
.Lm_failed:                           @ none of this block: the sparse blocks take it
    sub     p, p, #36
.Lm_probe_failed:                     @ dense blocks run only in their mode: the sparse take over
    m_sparse
    mov     r12, p
    limits
    b       .Lm_try
.Lm_out:                              @ near an end
    sub     p, p, #4
    mov     r12, p
    limits
    b       .Le_word
.Lm_none:                             @ no blocks here: the general path up to where they are
    ldr     lr, [sp, #SP_S_FROM]
    add     r12, p, #32
    cmp     lr, r12
    movhi   r12, lr
    b       .Le_word


@ Blocks for pictures of mostly single pixels: eight 32-bit words in at a
@ time, each tested on its own. A word of two singles is stored as it is,
@ with one 32-bit store where d is aligned (state a) and two 16-bit ones
@ where it is two bytes off (state u). A run of 2 or 3 in the word, its colour
@ beside it or the next word, goes out of line; a run of 3 moves d to the
@ other state, and takes a block of the room for its extra pixel. Anything
@ else leaves the blocks at that word, with nothing of it stored: the word is
@ then the next one in state E, d as it is.
@
@ Registers: r0 d, r1 0x80020000, r2 p past the words loaded, r3-r10 the
@ block, r11 the word after it, r12 the blocks left << 16 and, in its low
@ byte, the runs of 2 or 3 (low nibble) and of 3 (high) in this block, lr scratch.
.macro s_word j, w, st
    orrs    lr, \w, \w, ror #16     @ N: a count in it, C: in its low half
    bmi     .Ls_\st\()c\j
    .ifc \st, a
    str     \w, [d], #4
    .else
    strh    \w, [d], #2
    mov     lr, \w, lsr #16
    strh    lr, [d], #2
    .endif
.Ls_\st\()n\j:
.endm

@ Two pixels of the colour in the low half of lr, from d in state \st.
.macro s_two st
    .ifc \st, a
    orr     lr, lr, lr, lsl #16
    str     lr, [d], #4
    .else
    strh    lr, [d], #2
    strh    lr, [d], #2
    .endif
.endm

@ A run of 3 stays in the blocks where there is room for its extra pixel;
@ else they leave at it.
.macro s_three st, j
    cmp     r12, #S_ROOM << 16
    blo     .Ls_\st\()x\j
    sub     r12, r12, #1 << 16
    add     r12, r12, #0x11         @ runs of 3, and of 2 or 3, in the block
.endm

@ The out-of-line part of s_word: \wn is the word after \w, \other the other state.
.macro s_count j, w, wn, st, other
.Ls_\st\()c\j:
    bcc     .Ls_\st\()h\j
    teq     r1, \w, lsl #16         @ a run of 2, its colour the high half
    tsteq   \w, #0x80000000
    bne     .Ls_\st\()t\j
    add     r12, r12, #1            @ runs of 2 in the block
    mov     lr, \w, lsr #16
    s_two   \st
    b       .Ls_\st\()n\j
.Ls_\st\()h\j:                        @ a single, then a run of 2 with the next word as its colour
    sub     lr, \w, r1
    cmp     lr, #0x10000
    tstlo   \wn, #0x8000
    bhs     .Ls_\st\()k\j
    bne     .Ls_\st\()x\j
    add     r12, r12, #1
    .ifc \st, a
    orr     lr, lr, \wn, lsl #16
    str     lr, [d], #4
    .else
    strh    lr, [d], #2
    strh    \wn, [d], #2
    .endif
    b       .Ls_\st\()n\j
.Ls_\st\()t\j:                        @ a run of 3, its colour the high half?
    mov     lr, \w, lsl #16
    sub     lr, lr, r1
    cmp     lr, #0x10000
    tsteq   \w, #0x80000000
    bne     .Ls_\st\()x\j
    s_three \st, \j
    mov     lr, \w, lsr #16
    strh    lr, [d], #2
    s_two   \other
    b       .Ls_\other\()n\j
.Ls_\st\()k\j:                        @ a single, then a run of 3 with the next word as its colour?
    cmp     lr, #0x18000
    bhs     .Ls_\st\()x\j
    tst     \wn, #0x8000
    bne     .Ls_\st\()x\j
    s_three \st, \j
    .ifc \st, a
    mov     lr, \w, lsl #16        @ the single and the colour
    mov     lr, lr, lsr #16
    orr     lr, lr, \wn, lsl #16
    str     lr, [d], #4
    .else
    strh    \w, [d], #2
    strh    \wn, [d], #2
    .endif
    strh    \wn, [d], #2           @ the third pixel is the next word
    b       .Ls_\other\()n\j
.Ls_\st\()x\j:                        @ leave at this word
    sub     p, p, #(36 - 4 * \j)
    b       .Ls_leave
.endm

@ Blocks of state \st, one after another, with their out-of-line parts.
.macro s_block st, other
.Ls_\st\()_loop:
    subs    r12, r12, #1 << 16
    bcc     .Ls_out
.Ls_\st\()_go:
    bic     r12, r12, #0xFF
    ldmia   p!, {r4-r11}
    s_word  0, r3, \st
    s_word  1, r4, \st
    s_word  2, r5, \st
    s_word  3, r6, \st
    s_word  4, r7, \st
    s_word  5, r8, \st
    s_word  6, r9, \st
    s_word  7, r10, \st
    mov     r3, r11
    and     lr, r12, #0xFF          @ low nibble: runs of 2 or 3, high: runs of 3
    cmp     lr, #0x14               @ two runs of 3, or one among four runs: s_thick
    bhs     .Ls_\st\()_thick
    .ifc \st, a
    sub     lr, lr, #S_DENSE        @ five runs of 2 or more, none of 3: dense
    cmp     lr, #0x10 - S_DENSE
    blo     .Ls_dense
    .endif
    subs    r12, r12, #1 << 16
    bcs     .Ls_\st\()_go
    b       .Ls_out
.Ls_\st\()_thick:                     @ the second such block within S_NEAR bytes: away
    ldr     lr, [sp, #SP_S_THICK]
    str     d, [sp, #SP_S_THICK]
    sub     lr, d, lr
    cmp     lr, #S_NEAR
    blo     .Ls_away
    b       .Ls_\st\()_loop
    s_count 0, r3, r4, \st, \other
    s_count 1, r4, r5, \st, \other
    s_count 2, r5, r6, \st, \other
    s_count 3, r6, r7, \st, \other
    s_count 4, r7, r8, \st, \other
    s_count 5, r8, r9, \st, \other
    s_count 6, r9, r10, \st, \other
    s_count 7, r10, r11, \st, \other
.endm

@ [sp, #SP_S_SKIP] holds how far to skip after blocks that stored nothing, and in its
@ bit 0 whether m_try takes the dense blocks rather than the sparse ones: set
@ where the sparse blocks meet runs of 2 in most words, cleared where the
@ dense ones fail (the sparse ones then take those words).
@
@ Where the sparse blocks stop at r2 (r0 d): in r1 and [sp, #SP_S_FROM] where blocks may
@ start again, S_AGAIN bytes on after a stretch that stored a whole block
@ (which also sets the mode to sparse), else twice as far as last time, up
@ to 16 KB.
@ Uses r3 and lr.
    .equ    S_AGAIN, 16
    .equ    S_DENSE, 5
    .equ    S_AWAY, 8192            @ bytes left to the other paths where runs of 3 abound
    .equ    S_NEAR, 512
    .equ    S_ROOM, 2               @ blocks left that a run of 3 needs (one for its pixel)
.macro s_stop
    ldr     r3, [sp, #SP_S_START]            @ d where the stretch began
    ldr     lr, [sp, #SP_S_SKIP]
    sub     r3, d, r3
    bic     r1, lr, #3
    cmp     r3, #32
    movlo   r1, r1, lsl #1          @ less than a block: twice as far
    movhs   r1, #S_AGAIN
    movhs   lr, #0                  @ a block or more: sparse
    cmp     r1, #16384
    movhi   r1, #16384
    and     lr, lr, #1
    orr     lr, lr, r1
    str     lr, [sp, #SP_S_SKIP]
    add     r1, p, r1
    str     r1, [sp, #SP_S_FROM]
.endm

.Ls_try_o:                            @ from m2_try: the next word the high half of r4
    tst     r4, #0x80000000         @ a count: not here
    bne     .Lm2_none
    cmp     r12, #2 << 16           @ a word more than those blocks: one block fewer
    blo     .Lm2_none
    sub     r12, r12, #1 << 16
    mov     lr, r4, lsr #16
    strh    lr, [d], #2            @ then on as from an aligned p
.Ls_try_a:                            @ from m_try: p aligned, r12 the blocks
    mov     r1, #0x80000000
    orr     r1, r1, #0x20000
    ldr     r3, [p], #4
    tst     d, #2
    bne     .Ls_u_loop
    b       .Ls_a_loop

    s_block a, u
    s_block u, a

.Ls_out:                              @ the next word is the low half of r3, at r2 - 4
    sub     p, p, #4
    mov     r12, p
    b       .Ls_restore
.Ls_leave:                            @ r2 at the word left at: the general path past it
    s_stop
    mov     r12, r1
    b       .Ls_restore
.Ls_away:                             @ word by word, and no blocks for S_AWAY bytes
    sub     p, p, #4
    add     r12, p, #S_AWAY
    str     r12, [sp, #SP_S_FROM]
    limits
    b       .Le_check_w
.Ls_restore:
    limits
    b       .Le_word
.Ls_dense:                            @ the dense blocks from the next word on (d aligned)
    sub     p, p, #4
    ldr     lr, [sp, #SP_S_SKIP]
    orr     lr, lr, #1
    str     lr, [sp, #SP_S_SKIP]
    str     p, [sp, #SP_S_FROM]
    mov     r12, p
    limits
    b       .Lm_try

.Le_same_odd_pairs:                   @ runs of 2 to an odd d: after the first pixel the
    mov     r5, r4, lsr #16         @ colour word stands for the second, two bytes out
    strh    r5, [d], #2            @ of step with the pixels
    sub     p, p, #4
    b       .Lm2_try

.Le_literal_first:                    @ literals go one word at a time
    sub     p, p, #4
    b       .Le_literal

@ The same with the words two bytes out of step with the pixels: p odd (state
@ O, the next word the high half of r4) and d aligned. Each 32-bit word of
@ pixels is stitched from two words read, then goes as above.
@ Registers as there; r3 holds the next word in its low half (zero above).
.Lm2_try:
    sub     lr, p, #4
    cmp     lr, r12
    ldrhs   r5, [sp, #SP_S_FROM]
    cmphs   lr, r5
    blo     .Lm2_none
    m_count r5, 32, .Lm2_none, .Ls_try_o @ from the word after r4
    orr     r12, r12, #0x8000
    orr     r12, r12, #2
    mov     r3, r4, lsr #16
    mov     lr, #0                  @ the first two words first
    ldmia   p, {r5, r6}
    orr     r7, r3, r5, lsl #16
    mov     r8, r5, lsr #16
    orr     r8, r8, r6, lsl #16
    mov     r9, r6, lsr #16
    mixed   r7, r8, 1
    mixed   r8, r9, 0
    movpls  r1, lr, lsr #15
    bne     .Lm2_probe_failed
.Lm2_block:
    subs    r12, r12, #1 << 16
    bcc     .Lm2_out
    m_pairs .Lm2_out, .Lm2_failed, 1
.Lm2_failed:
    sub     p, p, #32
.Lm2_probe_failed:
    m_sparse
    sub     r12, p, #4
    ldr     r4, [p, #-4]
    limits
    b       .Lm2_try
.Lm2_out:
    mov     r12, p
    ldr     r4, [p, #-4]
    limits
    b       .Lo_word
.Lm2_none:
    ldr     lr, [sp, #SP_S_FROM]
    add     r12, p, #28
    cmp     lr, r12
    movhi   r12, lr
    b       .Lo_word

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
.Lleave:
    pop     {r4-r7}
    add     sp, sp, #SP_CURSOR - 16
    pop     {r3}
    str     d, [r3, #CUR_D]
    str     p, [r3, #CUR_P]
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
    add     sp, sp, #4
    bx      lr

    .size pixpack_bulk, . - pixpack_bulk
