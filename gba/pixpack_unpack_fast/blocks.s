@ SPDX-License-Identifier: Zlib
@ The fast core's blocks of singles and runs of 2: dense (m_*, and m2_* two
@ bytes out of step) and sparse (s_*).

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
@ S_ROOM: the blocks of room left that a run of 3 needs to stay. m_count
@ allows B blocks of 32 bytes before dend; each block started takes one, and
@ each run of 3 one more for its extra pixel, so 32 bytes a block and 2 a
@ run of 3 stay within 32 B: one left (beside the block under way) is
@ enough; with none the count would pass below zero.
    .equ    S_ROOM, 1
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
