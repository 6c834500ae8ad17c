/* SPDX-License-Identifier: Zlib */
/* Unpacking run-length packed colour words; see pixpack_unpack.h. */

#include "pixpack_unpack.h"

#if defined(__arm__) && defined(__GNUC__) && !defined(PIXPACK_NO_ASM)
#define HAVE_CORE 1
#endif

/* With an assembly core the C is only set-up, span ends and errors: it stays in
 * the default text section (ROM, Thumb or ARM as the caller builds it). Without
 * one the C loop is the hot path, ARM code in IWRAM unless told otherwise. */
#if defined(__arm__) && defined(__GNUC__) && !defined(PIXPACK_NO_IWRAM) && !defined(HAVE_CORE)
#define HOT __attribute__((section(".iwram"), target("arm"), noinline))
#else
#define HOT
#endif

#define COUNT_FLAG 0x8000u
#define RUN_MASK 0x7FFFu

/* struct pixpack_cursor (in the header) as the assembly cores read it. */
#define CURSOR_AT(field, offset)                                                           \
    __extension__ _Static_assert(offsetof(struct pixpack_cursor, field) == (offset),       \
                                 "the .equ offset of " #field " in the assembly cores")

#ifdef HAVE_CORE
/* pixpack_unpack_arm.s or pixpack_unpack_fast.s, ARM code in IWRAM (CUR_D ...
 * CUR_COLOUR there). First writes the pixels owed to c->run, as many as fit;
 * then unpacks words from c->p to c->d while that is easy and hands back, with
 * c describing exactly what was done, when the span is full or at anything it
 * leaves to the C: a count word not followed by a colour word, a run that does
 * not fit, the words near either end. Only 16- and 32-bit stores, none outside
 * d .. dend; no aligned 32-bit word is read that holds none of p .. pend. */
CURSOR_AT(d, 0);
CURSOR_AT(dend, 4);
CURSOR_AT(p, 8);
CURSOR_AT(pend, 12);
CURSOR_AT(run, 16);
CURSOR_AT(colour, 20);
CURSOR_AT(learnt, 24);
__extension__ _Static_assert(sizeof(((struct pixpack_cursor *)0)->learnt) == 16,
                             "CUR_LEARNT in pixpack_unpack_fast.s: four words");
__attribute__((long_call)) void pixpack_bulk(struct pixpack_cursor *c);
#define bulk pixpack_bulk
#else

/* Two words, low address in the low half; may alias the 16-bit arrays. */
typedef uint32_t __attribute__((may_alias)) pair;

#define PAIR_FLAGS 0x80008000u /* bit 15 of both words in a 32-bit pair */
#define BLOCK 8                /* words moved per block of four 32-bit loads */

static int odd(const void *p) { return ((uintptr_t)p & 2) != 0; }

/* Writes n pixels of colour c from d on, two at a time where it can. */
HOT static void fill(uint16_t *d, size_t n, uint32_t c)
{
    if (n == 0)
        return;
    if (odd(d)) {
        *d++ = (uint16_t)c;
        --n;
    }
    pair v = c | c << 16;
    pair *w = (pair *)d;
#if defined(__arm__) && !defined(__thumb__) && defined(__GNUC__)
    /* Eight registers of the colour per store: one bus cycle a pixel. */
    if (n >= 16) {
        register pair r4 __asm__("r4") = v, r5 __asm__("r5") = v, r6 __asm__("r6") = v,
                      r7 __asm__("r7") = v, r8 __asm__("r8") = v, r9 __asm__("r9") = v,
                      r10 __asm__("r10") = v, r11 __asm__("r11") = v;
        size_t blocks = n >> 4;
        __asm__ volatile("1: stmia %0!, {r4-r11}\n\t"
                         "subs %1, %1, #1\n\t"
                         "bne 1b"
                         : "+r"(w), "+r"(blocks)
                         : "r"(r4), "r"(r5), "r"(r6), "r"(r7), "r"(r8), "r"(r9), "r"(r10),
                           "r"(r11)
                         : "memory", "cc");
        n &= 15;
    }
#else
    for (; n >= 16; n -= 16, w += 8) {
        w[0] = v, w[1] = v, w[2] = v, w[3] = v;
        w[4] = v, w[5] = v, w[6] = v, w[7] = v;
    }
#endif
    if (n & 8) {
        w[0] = v, w[1] = v, w[2] = v, w[3] = v;
        w += 4;
    }
    if (n & 4) {
        w[0] = v, w[1] = v;
        w += 2;
    }
    if (n & 2)
        *w++ = v;
    if (n & 1)
        *(uint16_t *)w = (uint16_t)c;
}

/* The plain C core, under the same contract as the assembly ones. */
HOT static void bulk(struct pixpack_cursor *c)
{
    uint16_t *d = c->d;
    uint16_t *const dend = c->dend;
    const uint16_t *p = c->p;
    const uint16_t *const pend = c->pend;

    if (c->run) {
        size_t room = (size_t)(dend - d), n = c->run < room ? c->run : room;
        fill(d, n, c->colour);
        d += n;
        c->run -= (uint32_t)n;
    }
    /* Scalar steps up to here before blocks are tried again. */
    const uint16_t *slow_until = p;
    while (d != dend) {
        if (!odd(d) && p >= slow_until) {
            /* Literals eight at a time while neither end nor a count word is near. */
            size_t room = (size_t)(dend - d), left = (size_t)(pend - p);
            pair *o = (pair *)d;
            if (!odd(p)) {
                const pair *q = (const pair *)p;
                size_t blocks = (room < left ? room : left) / BLOCK;
                for (; blocks; --blocks, q += 4, o += 4) {
                    pair a = q[0], b = q[1], e = q[2], f = q[3];
                    if ((a | b | e | f) & PAIR_FLAGS)
                        break;
                    o[0] = a, o[1] = b, o[2] = e, o[3] = f;
                }
                p = (const uint16_t *)q;
                if (blocks)
                    slow_until = p + BLOCK;
            } else if (p != pend && !(*p & COUNT_FLAG)) {
                /* The words sit two bytes off the pixels: each pair is stitched from two
                 * (none read unless a block's nine are there; *p may be pend). */
                pair carry = *p;
                const pair *q = (const pair *)(p + 1);
                size_t blocks = left > BLOCK ? (room < left - 1 ? room : left - 1) / BLOCK : 0;
                for (; blocks; --blocks, q += 4, o += 4) {
                    pair a = q[0], b = q[1], e = q[2], f = q[3];
                    if ((a | b | e | f) & PAIR_FLAGS)
                        break;
                    o[0] = carry | a << 16, o[1] = a >> 16 | b << 16;
                    o[2] = b >> 16 | e << 16, o[3] = e >> 16 | f << 16;
                    carry = f >> 16;
                }
                p = (const uint16_t *)q - 1;
                if (blocks)
                    slow_until = p + BLOCK + 1;
            }
            d = (uint16_t *)o;
            if (d == dend)
                break;
        }
        if (p == pend)
            break;
        uint32_t w = *p;
        if (!(w & COUNT_FLAG)) {
            *d++ = (uint16_t)w;
            ++p;
            continue;
        }
        if (p + 1 == pend || (p[1] & COUNT_FLAG))
            break; /* the caller reports it */
        uint32_t colour = p[1];
        size_t n = w & RUN_MASK, room = (size_t)(dend - d);
        p += 2;
        if (n > room) {
            c->run = (uint32_t)(n - room);
            c->colour = colour;
            n = room;
        }
        fill(d, n, colour);
        d += n;
    }
    c->d = d;
    c->p = p;
}
#endif

/* Fills c->d .. c->dend: the core does the work, this the words it leaves,
 * one at a time, and the errors. */
HOT static int span(struct pixpack_cursor *c)
{
    for (;;) {
        bulk(c);
        if (c->d == c->dend)
            return PIXPACK_OK;
        if (c->p == c->pend)
            return PIXPACK_TOO_FEW;
        uint32_t w = *c->p++;
        if (!(w & COUNT_FLAG)) {
            *c->d++ = (uint16_t)w;
            continue;
        }
        if (c->p == c->pend || (*c->p & COUNT_FLAG))
            return PIXPACK_DANGLING_COUNT;
        c->colour = *c->p++;
        c->run = w & RUN_MASK; /* the core writes it next */
    }
}

HOT static int finish(const struct pixpack_cursor *c)
{
    return c->run || c->p != c->pend ? PIXPACK_TOO_MANY : PIXPACK_OK;
}

/* A stream of `rows` rows of `width` pixels, `stride` apart; contiguous rows
 * as one. Set-up and the one-shot functions stay out of IWRAM: they run once
 * a picture. */
static int contiguous(size_t stride, size_t width, size_t rows)
{
    return width == stride || rows <= 1 || width == 0;
}

static void start(pixpack_stream *s, uint16_t *dst, size_t stride, size_t width, size_t rows,
                  const uint16_t *src, size_t src_words)
{
    if (contiguous(stride, width, rows)) {
        width *= rows;
        rows = 1;
    }
    s->at.d = s->at.dend = dst;
    s->at.p = src;
    s->at.pend = src + src_words;
    s->at.run = s->at.colour = 0;
    for (size_t i = 0; i < sizeof s->at.learnt / sizeof s->at.learnt[0]; ++i)
        s->at.learnt[i] = 0;
    s->row_end = rows ? dst + width : dst;
    s->stride = stride;
    s->width = width;
    s->rows = rows ? rows - 1 : 0;
    s->status = PIXPACK_MORE;
}

void pixpack_stream_init(pixpack_stream *s, uint16_t *dst, size_t dst_pixels, const uint16_t *src,
                         size_t src_words)
{
    start(s, dst, dst_pixels, dst_pixels, 1, src, src_words);
}

void pixpack_stream_init_rect(pixpack_stream *s, uint16_t *dst, size_t dst_stride, size_t width,
                              size_t height, const uint16_t *src, size_t src_words)
{
    start(s, dst, dst_stride, width, height, src, src_words);
}

#ifdef HAVE_CORE
/* A core may bring its own pixpack_stream_step, as pixpack_unpack_fast.s does
 * (ARM code in IWRAM, where a step costs less than here): it takes the steps
 * that end inside a row itself, hands the others to pixpack_stream_rows and a
 * span its core left unfinished to pixpack_stream_span. For the cores alone. */
int pixpack_stream_rows(pixpack_stream *s, size_t max_pixels);
int pixpack_stream_span(pixpack_stream *s);
#define ROWS __attribute__((noinline))
#define STEP __attribute__((weak))
/* struct pixpack_stream as pixpack_unpack_fast.s reads it (S_ROW_END, S_STATUS). */
__extension__ _Static_assert(offsetof(pixpack_stream, row_end) == 40, "S_ROW_END");
__extension__ _Static_assert(offsetof(pixpack_stream, status) == 56, "S_STATUS");
__extension__ _Static_assert(PIXPACK_MORE == 1, "PIXPACK_MORE in pixpack_unpack_fast.s");
#else
#define ROWS static __attribute__((always_inline)) inline
#define STEP
#endif

/* Spans of at most the pixels left to this row and to this step; the next row
 * starts as soon as one is full, and the end is checked as soon as the last is. */
ROWS int pixpack_stream_rows(pixpack_stream *s, size_t max_pixels)
{
    struct pixpack_cursor *c = &s->at;
    uint16_t *row_end = s->row_end;
    size_t rows = s->rows, room = (size_t)(row_end - c->d);
    const size_t stride = s->stride, width = s->width; /* kept here: the calls may not change them */
    int e;
    for (;;) {
        if (room > max_pixels) { /* the step ends in this row */
            c->dend = c->d + max_pixels;
            e = span(c);
            if (!e)
                e = PIXPACK_MORE;
            break;
        }
        c->dend = row_end;
        max_pixels -= room;
        e = span(c);
        if (e)
            break;
        if (rows == 0) {
            e = finish(c);
            break;
        }
        --rows;
        row_end += stride;
        c->d = row_end - width;
        room = width;
    }
    s->row_end = row_end;
    s->rows = rows;
    if (e != PIXPACK_MORE)
        s->status = e;
    return e;
}

#ifdef HAVE_CORE
/* The rest of a step inside a row, after the core handed back early. */
int pixpack_stream_span(pixpack_stream *s)
{
    int e = span(&s->at);
    if (e)
        s->status = e;
    return e ? e : PIXPACK_MORE;
}
#endif

STEP HOT int pixpack_stream_step(pixpack_stream *s, size_t max_pixels)
{
    if (s->status != PIXPACK_MORE)
        return s->status;
#ifdef HAVE_CORE
    /* Most steps end inside a row that the core fills all of: the short way,
     * without the calls and the row loop. */
    struct pixpack_cursor *c = &s->at;
    if ((size_t)(s->row_end - c->d) > max_pixels) {
        c->dend = c->d + max_pixels;
        bulk(c);
        return c->d == c->dend ? PIXPACK_MORE : pixpack_stream_span(s);
    }
#endif
    return pixpack_stream_rows(s, max_pixels);
}

/* The one-shot functions: a stream in one step, or rows in turn. */
int pixpack_unpack(uint16_t *dst, size_t dst_pixels, const uint16_t *src, size_t src_words)
{
    pixpack_stream s;
    pixpack_stream_init(&s, dst, dst_pixels, src, src_words);
    return pixpack_stream_rows(&s, SIZE_MAX);
}

/* Row by row without the stream's count of the pixels left to a step: on a
 * small rectangle that count would cost a few percent. */
int pixpack_unpack_rect(uint16_t *dst, size_t dst_stride, size_t width, size_t height,
                        const uint16_t *src, size_t src_words)
{
    if (contiguous(dst_stride, width, height))
        return pixpack_unpack(dst, width * height, src, src_words);
    struct pixpack_cursor c = {dst, dst, src, src + src_words, 0, 0, {0, 0, 0, 0}};
    for (size_t y = 0; y < height; ++y, dst += dst_stride) {
        c.d = dst;
        c.dend = dst + width;
        int e = span(&c);
        if (e)
            return e;
    }
    return finish(&c);
}
