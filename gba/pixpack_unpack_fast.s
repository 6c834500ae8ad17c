@ SPDX-License-Identifier: Zlib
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
@ from p to pend, and stores nothing outside d .. dend. For this core's own
@ pixpack_stream_step (below) it leaves d - dend in r0 and c in r3.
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
@ The entry and its frame are here; the rest is in pixpack_unpack_fast/,
@ included at the end in this order: general.s, the general path; words.s,
@ state E word by word and the blocks of equal runs; blocks.s, the blocks of
@ singles and runs of 2 (dense, m_*, also two bytes off, m2_*; sparse, s_*);
@ words_o.s, state E after a run of 2 or 3 and its literal blocks, then state
@ O; tail.s, the tail and the fill it shares with the run left from the last
@ span.
@ Assemble with -I of this file's folder (gba/), where .include finds those.
@
@ Registers outside the general path and the blocks: r0 d, r1 dend - E_ROOM
@ bytes, r2 p (aligned), r3 pend - E_ROOM bytes, r4 current word, r5 colour in
@ both halves, r12 no block tried below this p (set where one failed), lr
@ run length << 17 or scratch.
@
@ The margins near the ends, in bytes, and the test that fails when each is
@ loosened (gba.fast.selfcheck, .tails and .differential, which also stands
@ the words against a page that may not be read):
@
@ margin, where        derived from                              loosened: fails
@ E_ROOM 32, here      the limits of d and p outside the tail: a  to 30: selfcheck,
@                      path reads or writes at most a block of     tails, differential,
@                      16 words from within its limit, or passes   runs123
@                      it by up to 4 bytes with a store checked
@                      at the next word
@ G_MOST + 8, here     the last d a general block starts at       to G_MOST - 8:
@ (SP_G_DEND)          (rounded down to 64 bytes in g_count): it  tails, differential
@                      writes at most G_MOST, 8 runs of G_CHAIN,  (G_MOST + 0 passes)
@                      2 more where it starts with the colour
@                      of a count that ended the block before
@ g_room, general.s    a run of G_CHAIN + 1 to G_BIG - 1 stays    by one pixel: tails
@                      where it and 7 runs of G_CHAIN fit: the    (the run of 31 and
@                      14 words left in its block                 seven of 15)
@ g_peek, general.s    a block near dend where d + 32 + 2 x the   by 2: selfcheck,
@                      n - 2 of its counts of n >= 2 fit (a       tails, differential
@                      pixel a word, n - 2 more a count)
@ g_quick 48, G_QUICK  counts of at most 3: 16 words write at     46: selfcheck,
@ 0x8003, general.s    most 24 pixels                             differential;
@                                                                 0x8004: tails,
@                                                                 differential
@ g_enter, g_count,    a general block reads 16 words: it starts  4 more: tails,
@ general.s            where p + 32 <= pend, the blocks before    differential (the
@                      that counted rounded up                    page past the words)
@ m_count, blocks.s    dense and sparse blocks of 32 bytes fit    dend by 2: selfcheck,
@                      dend - d and pend - p, less the half read  differential; m_try's
@                      ahead (m_try), from the word after r4      30 to 32: tails,
@                      (m2_try: 32)                               differential; m2_try's
@                                                                 to 64: tails,
@                                                                 differential (56
@                                                                 passes: slack there)
@ S_ROOM 1, blocks.s   see there: a block and each run of 3 in    to 0: selfcheck,
@                      it take one of m_count's blocks            tails, differential
@ e_fits, words.s      blocks of equal runs store exactly their   by 2: selfcheck (the
@                      32, 16, 24 or 12 bytes and read at most    12 and 16: also
@                      32 from p <= pend - E_ROOM                 differential)
@ Le_run, words.s      a run from the word path ends E_ROOM       by 34: tails, runs,
@                      before dend, which takes the stores of     too_few, too_many
@                      the words after it                         streams, differential
@ Le_block 32, Lo_block literal blocks of 32 and 28 bytes where    Le_block's 32 to -4:
@ 28, words_o.s        d + 32 (28) <= dend - E_ROOM, loose by a   selfcheck, noise
@                      block                                      stream, differential;
@                                                                 Lo_block's 28 to -8
@                                                                 passes (d is within
@                                                                 4 of its limit there)
@
@ Not margins but choices of speed, the paths checking their own room:
@ g_load's 36 bytes (below it a block seldom fits), T_RESUME, G_BIG, G_MID,
@ G_AHEAD, L_AGAIN, S_AGAIN, S_AWAY, S_NEAR, S_DENSE, and Ls_try_o's two
@ blocks.

@ Offsets into struct pixpack_cursor (checked in pixpack_unpack.c).
    .equ    CUR_D, 0
    .equ    CUR_DEND, 4
    .equ    CUR_P, 8
    .equ    CUR_PEND, 12
    .equ    CUR_RUN, 16
    .equ    CUR_COLOUR, 20
    .equ    CUR_LEARNT, 24          @ SP_S_FROM, SP_S_SKIP ^ 32, r12 at the tail, SP_S_THICK

@ After a run of 4 to G_MID pixels, or two unlike runs of 2 or 3, the general
@ path takes the next G_AHEAD bytes of words: faster there than word by word.
    .equ    G_MID, 8
    .equ    G_AHEAD, 1200

@ Offsets into pixpack_stream (checked in pixpack_unpack.c), past its cursor.
    .equ    S_ROW_END, 40
    .equ    S_STATUS, 56
    .equ    PIXPACK_MORE, 1

    .section .iwram, "ax", %progbits
    .arm
    .align 2

@ int pixpack_stream_step(pixpack_stream *s, size_t max_pixels)
@
@ This core's own step, in place of the one in pixpack_unpack.c (there it is
@ weak), so that a step costs little beside the words it unpacks: a step that
@ ends inside the row goes straight to pixpack_bulk; the others, and a span
@ the core leaves unfinished, to the C (pixpack_stream_rows and
@ pixpack_stream_span).
    .global pixpack_stream_step
    .type pixpack_stream_step, %function
pixpack_stream_step:
    ldr     r2, [r0, #S_STATUS]
    cmp     r2, #PIXPACK_MORE
    movne   r0, r2
    bxne    lr                      @ over: the status again
    ldr     r2, [r0, #S_ROW_END]
    ldr     r3, [r0, #CUR_D]
    sub     r2, r2, r3
    cmp     r1, r2, lsr #1          @ HS: the row ends within the step
    ldrhs   r12, =pixpack_stream_rows
    bxhs    r12
    add     r3, r3, r1, lsl #1
    str     r3, [r0, #CUR_DEND]
    str     lr, [sp, #-4]!
    bl      pixpack_bulk            @ r0 d - dend, r3 c (see .Lleave)
    ldr     lr, [sp], #4
    cmp     r0, #0
    moveq   r0, #PIXPACK_MORE
    bxeq    lr
    mov     r0, r3
    ldr     r12, =pixpack_stream_span
    bx      r12
    .ltorg
    .size pixpack_stream_step, . - pixpack_stream_step

    .global pixpack_bulk
    .type pixpack_bulk, %function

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
    subs    r9, r3, #E_ROOM         @ LO: a limit below address 0, the words or the span
    subhss  r10, r1, #G_MOST + 8    @ that close to it (or empty at NULL): all to the tail
    push    {r4-r11}                @ SP_S_FROM ... SP_G_PEND (SP_S_START, SP_G_PEND set before use)
    mov     r12, r6
    blo     .Lexit_e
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

    .include "pixpack_unpack_fast/general.s"
    .include "pixpack_unpack_fast/words.s"
    .include "pixpack_unpack_fast/blocks.s"
    .include "pixpack_unpack_fast/words_o.s"
    .include "pixpack_unpack_fast/tail.s"

    .size pixpack_bulk, . - pixpack_bulk
