/* Unpacking run-length packed colour words; see pixpack_unpack.h. */

#include "pixpack_unpack.h"

#if defined(__arm__) && defined(__GNUC__) && !defined(PIXPACK_NO_IWRAM)
#define FAST __attribute__((section(".iwram"), target("arm"), noinline))
#else
#define FAST
#endif

#define COUNT_FLAG 0x8000u
#define RUN_MASK 0x7FFFu
#define PAIR_FLAGS 0x80008000u /* bit 15 of both words in a 32-bit pair */
#define BLOCK 8                /* words moved per block of four 32-bit loads */

#if defined(__arm__) && defined(__GNUC__) && !defined(PIXPACK_NO_ASM)
/* pixpack_unpack_arm.s: unpacks from p to d until near either end or at
 * anything unusual, and leaves d and p at a word boundary. */
struct pixpack_cursor {
    uint16_t *d;
    uint16_t *dend;
    const uint16_t *p;
    const uint16_t *pend;
};
__attribute__((long_call)) void pixpack_bulk(struct pixpack_cursor *c);
#define HAVE_BULK 1
#endif

/* Two words, low address in the low half; may alias the 16-bit arrays. */
typedef uint32_t __attribute__((may_alias)) pair;

/* The words still to read and the run that did not fit the last span. */
typedef struct {
    const uint16_t *src;
    const uint16_t *end;
    size_t run;
    uint32_t colour;
} stream;

static int odd(const void *p) { return ((uintptr_t)p & 2) != 0; }

/* Writes n pixels of colour c from d on, two at a time where it can. */
FAST static void fill(uint16_t *d, size_t n, uint32_t c)
{
    if (n == 0)
        return;
    if (odd(d)) {
        *d++ = (uint16_t)c;
        --n;
    }
    pair v = c | c << 16;
    pair *w = (pair *)d;
#if defined(__arm__) && defined(__GNUC__)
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

/* Fills d[0 .. count-1] from the stream, leaving in it what was not used. */
FAST static int span(stream *s, uint16_t *d, size_t count)
{
    uint16_t *const dend = d + count;
    const uint16_t *p = s->src;
    const uint16_t *const pend = s->end;

    if (s->run) {
        size_t n = s->run < count ? s->run : count;
        fill(d, n, s->colour);
        d += n;
        s->run -= n;
    }
#ifdef HAVE_BULK
    struct pixpack_cursor c = {d, dend, p, pend};
    pixpack_bulk(&c);
    d = c.d;
    p = c.p;
#endif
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
                    pair a = q[0], b = q[1], c = q[2], e = q[3];
                    if ((a | b | c | e) & PAIR_FLAGS)
                        break;
                    o[0] = a, o[1] = b, o[2] = c, o[3] = e;
                }
                p = (const uint16_t *)q;
                if (blocks)
                    slow_until = p + BLOCK;
            } else if (!(*p & COUNT_FLAG)) {
                /* The words sit two bytes off the pixels: each pair is stitched from two. */
                pair carry = *p;
                const pair *q = (const pair *)(p + 1);
                size_t blocks = left > BLOCK ? (room < left - 1 ? room : left - 1) / BLOCK : 0;
                for (; blocks; --blocks, q += 4, o += 4) {
                    pair a = q[0], b = q[1], c = q[2], e = q[3];
                    if ((a | b | c | e) & PAIR_FLAGS)
                        break;
                    o[0] = carry | a << 16, o[1] = a >> 16 | b << 16;
                    o[2] = b >> 16 | c << 16, o[3] = c >> 16 | e << 16;
                    carry = e >> 16;
                }
                p = (const uint16_t *)q - 1;
                if (blocks)
                    slow_until = p + BLOCK + 1;
            }
            d = (uint16_t *)o;
            if (d == dend)
                break;
        }
        if (p == pend) {
            s->src = p;
            return PIXPACK_TOO_FEW;
        }
        uint32_t w = *p++;
        if (!(w & COUNT_FLAG)) {
            *d++ = (uint16_t)w;
            continue;
        }
        if (p == pend || (*p & COUNT_FLAG)) {
            s->src = p;
            return PIXPACK_DANGLING_COUNT;
        }
        uint32_t c = *p++;
        size_t n = w & RUN_MASK, room = (size_t)(dend - d);
        if (n > room) {
            s->run = n - room;
            s->colour = c;
            n = room;
        }
        fill(d, n, c);
        d += n;
    }
    s->src = p;
    return PIXPACK_OK;
}

FAST static int finish(const stream *s)
{
    return s->run || s->src != s->end ? PIXPACK_TOO_MANY : PIXPACK_OK;
}

FAST int pixpack_unpack(uint16_t *dst, size_t dst_pixels, const uint16_t *src, size_t src_words)
{
    stream s = {src, src + src_words, 0, 0};
    int e = span(&s, dst, dst_pixels);
    return e ? e : finish(&s);
}

FAST int pixpack_unpack_rect(uint16_t *dst, size_t dst_stride, size_t width, size_t height,
                             const uint16_t *src, size_t src_words)
{
    if (width == dst_stride || height == 1)
        return pixpack_unpack(dst, width * height, src, src_words);
    stream s = {src, src + src_words, 0, 0};
    for (size_t y = 0; y < height; ++y, dst += dst_stride) {
        int e = span(&s, dst, width);
        if (e)
            return e;
    }
    return finish(&s);
}
