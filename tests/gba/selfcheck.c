/* A test ROM without a picture: random word streams unpacked by the decoder
 * as built for the GBA (its ARM bulk included) and by a plain loop, at every
 * alignment of words and pixels, with the destination too small, too large
 * and exact. Reports the number of mismatches as its status. */

#include "gba.h"
#include "pixpack_unpack.h"
#include "rom_report.h"

__attribute__((section(".report"))) volatile struct rom_report report;

/* This ROM keeps nothing in EWRAM, so it takes EWRAM whole for its buffers. */
#define MAX_WORDS 4096
#define MAX_PIXELS 4096
#define GUARD 16
#define GUARD_WORD 0xA5A5
#ifndef TRIALS
#define TRIALS 60
#endif

static u16 *const words = (u16 *)0x02000000;                        /* MAX_WORDS + 2 */
static u16 *const got = (u16 *)0x02000000 + MAX_WORDS + 2;          /* with guards */
static u16 *const want = (u16 *)0x02000000 + MAX_WORDS + 2 + MAX_PIXELS + 2 * GUARD + 2;

static u32 seed = 0x2545F491u;
static u32 next_random(void)
{
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
}
static u32 below(u32 n) { return next_random() % n; }

static int failures;
static int trial_errors; /* whether this trial's words may break the format */

/* The decoder's contract, one word at a time. */
static int reference(u16 *dst, size_t n, const u16 *src, size_t count)
{
    size_t d = 0, i = 0;
    while (d < n) {
        if (i == count)
            return PIXPACK_TOO_FEW;
        u16 w = src[i++];
        if (!(w & 0x8000)) {
            dst[d++] = w;
            continue;
        }
        if (i == count || (src[i] & 0x8000))
            return PIXPACK_DANGLING_COUNT;
        u16 c = src[i++];
        size_t run = w & 0x7FFF;
        while (run && d < n) {
            dst[d++] = c;
            --run;
        }
        if (run)
            return PIXPACK_TOO_MANY;
    }
    return i < count ? PIXPACK_TOO_MANY : PIXPACK_OK;
}

/* A single pixel, or a run of len and its colour word. In a trial with errors,
 * the colour word is a count once in `bad` times (always for 1, never for 0). */
static void put(u16 *out, size_t *n, size_t *p, int single, u32 len, u32 bad)
{
    u16 colour = (u16)(next_random() & 0x7FFF);
    if (single) {
        out[(*n)++] = colour;
        ++*p;
        return;
    }
    if (bad && trial_errors && below(bad) == 0)
        colour |= 0x8000;
    out[(*n)++] = (u16)(0x8000 | len);
    out[(*n)++] = colour;
    *p += len;
}

/* Words for about `pixels` pixels: streaks of literals, short runs, the odd long
 * one, streaks of runs of one length (2 or 3), streaks of single pixels and
 * runs of 2 in any order, streaks of singles and runs of 1 to 39, and long
 * streaks of mostly singles with some runs of 2 and 3; now and then one that
 * breaks the streak: another length, or a count where the colour should be. */
static size_t make_words(u16 *out, size_t pixels, size_t *made)
{
    size_t n = 0, p = 0;
    while (p < pixels && n + 2 <= MAX_WORDS - 64) {
        u32 kind = below(19);
        if (kind >= 17) {
            /* Mostly single pixels, some runs of 2 and 3, now and then another
             * length: as in a photograph, long enough for many blocks. */
            for (u32 k = below(200) + 1; k && p < pixels && n + 2 <= MAX_WORDS - 64; --k) {
                u32 pick = below(100), len = pick < 80 ? 1 : pick < 94 ? 2 : pick < 99 ? 3 : below(7);
                put(out, &n, &p, len == 1, len, 60);
            }
        } else if (kind >= 14) {
            /* Singles and runs of 1 to 39 at random: the general path, each run
             * at every place of a block, across its tables' longest, past them
             * and past the longest run it takes. */
            for (u32 k = below(120) + 1; k && p < pixels && n + 2 <= MAX_WORDS - 64; --k) {
                u32 len = below(3) ? below(9) : below(4) ? below(14) : below(40);
                put(out, &n, &p, len == 0, len, 40);
            }
        } else if (kind >= 11) {
            for (u32 k = below(80) + 1; k && p < pixels && n + 2 <= MAX_WORDS - 64; --k) {
                u32 odd_one = below(48);
                if (below(2)) {
                    out[n++] = (u16)(next_random() & 0x7FFF);
                    ++p;
                    continue;
                }
                u32 len = odd_one == 0 ? below(5) : 2;
                out[n++] = (u16)(0x8000 | len);
                if (odd_one == 1 && trial_errors) /* a dangling count, perhaps one of 2 itself */
                    out[n++] = (u16)(below(2) ? 0x8002 : next_random() | 0x8000);
                else
                    out[n++] = (u16)(next_random() & 0x7FFF);
                p += len;
            }
        } else if (kind >= 8) {
            u32 r = 2 + below(2);
            for (u32 k = below(40) + 1; k && p < pixels && n + 2 <= MAX_WORDS - 64; --k) {
                u32 odd_one = below(24);
                put(out, &n, &p, 0, odd_one == 0 ? below(5) : r, odd_one == 1 ? 1 : 0);
            }
        } else if (kind < 3) {
            for (u32 k = below(40) + 1; k && p < pixels; --k, ++p)
                out[n++] = (u16)(next_random() & 0x7FFF);
        } else {
            u32 r = kind < 7 ? below(17) : below(400) + 2; /* 0 and 1 too: never written, still read */
            out[n++] = (u16)(0x8000 | r);
            out[n++] = (u16)(next_random() & 0x7FFF);
            p += r;
        }
    }
    *made = p;
    return n;
}


/* The buffers with room for n pixels, two bytes of slack and the guards. */
static size_t wipe(size_t n)
{
    size_t len = n + 2 * GUARD + 2;
    for (size_t i = 0; i < len; ++i)
        got[i] = want[i] = GUARD_WORD;
    return len;
}

static void compare(size_t len)
{
    for (size_t i = 0; i < len; ++i)
        if (got[i] != want[i]) {
            ++failures;
            return;
        }
}

/* On error too the pixels decoded so far are in place, and no others. */
static void check(const u16 *src, size_t count, size_t pixels, unsigned dst_shift)
{
    size_t len = wipe(pixels);
    int expected = reference(want + GUARD + dst_shift, pixels, src, count);
    if (pixpack_unpack(got + GUARD + dst_shift, pixels, src, count) != expected)
        ++failures;
    compare(len);
}

/* Exactly width x height pixels into a rectangle of a wider buffer. */
static void check_rect(const u16 *src, size_t count, size_t width, size_t height, unsigned shift)
{
    size_t stride = width + below(9);
    u16 *flat = want + MAX_PIXELS + 2 * GUARD + 2; /* past what wipe() covers */
    size_t len = wipe(stride * height);
    if (reference(flat, width * height, src, count) != PIXPACK_OK)
        return;
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            want[GUARD + shift + y * stride + x] = flat[y * width + x];
    if (pixpack_unpack_rect(got + GUARD + shift, stride, width, height, src, count) != PIXPACK_OK)
        ++failures;
    compare(len);
}

/* A stretch of single pixels and runs of 2 with one word changed, at each place
 * of a block and at every alignment: a count of 2 where its colour should be, a
 * count other than 2, a count where a single pixel was. */
static void check_breaks(void)
{
    static const u16 changes[] = {0x8002, 0x8000, 0x8001, 0x8003};
    size_t n = 0, pixels = 0;
    while (n < 110) {
        if (below(2)) {
            words[1 + n++] = (u16)(next_random() & 0x7FFF);
            pixels += 1;
        } else {
            words[1 + n++] = 0x8002;
            words[1 + n++] = (u16)(next_random() & 0x7FFF);
            pixels += 2;
        }
    }
    for (size_t at = 40; at < 72; ++at)
        for (unsigned c = 0; c < sizeof changes / sizeof changes[0]; ++c) {
            u16 kept = words[1 + at];
            words[1 + at] = changes[c];
            for (unsigned src_shift = 0; src_shift < 2; ++src_shift) {
                if (src_shift)
                    for (size_t i = 0; i < n; ++i)
                        words[i] = words[i + 1];
                for (unsigned dst_shift = 0; dst_shift < 2; ++dst_shift)
                    check(words + 1 - src_shift, n, pixels, dst_shift);
                if (src_shift)
                    for (size_t i = n; i--;)
                        words[i + 1] = words[i];
            }
            words[1 + at] = kept;
        }
}

/* Runs of 31, the longest the general path takes, into destinations ending
 * anywhere in a stretch of them well before the last words; a run of 5 in
 * every eight keeps the words there. */
static void check_near_end(void)
{
    size_t n = 0, pixels = 0;
    while (n + 16 <= 6 * 16) {
        u32 len = n % 16 == 0 ? 5 : 31;
        words[1 + n++] = (u16)(0x8000 | len);
        words[1 + n++] = (u16)(next_random() & 0x7FFF);
        pixels += len;
    }
    for (unsigned src_shift = 0; src_shift < 2; ++src_shift) {
        if (src_shift)
            for (size_t i = 0; i < n; ++i)
                words[i] = words[i + 1];
        for (size_t cut = 260; cut < 520; ++cut)
            for (unsigned dst_shift = 0; dst_shift < 2; ++dst_shift)
                check(words + 1 - src_shift, n, pixels - cut, dst_shift);
        if (src_shift)
            for (size_t i = n; i--;)
                words[i + 1] = words[i];
    }
}

int main(void)
{
    report.done = 0;
    REG_WAITCNT = 0x4317;
    for (int stretch = 0; stretch < 4; ++stretch)
        check_breaks();
    check_near_end();
    for (int trial = 0; trial < TRIALS; ++trial) {
        size_t pixels;
        trial_errors = trial % 5 == 4;
        size_t count = make_words(words + 1, below(MAX_PIXELS - 64), &pixels);
        if (pixels > MAX_PIXELS - 2)
            continue;
        if (trial % 5 == 4 && count) /* a count word with nothing, or a count, after it */
            words[1 + (trial % 10 == 4 ? count++ : below((u32)count))] = 0x8003;
        for (unsigned src_shift = 0; src_shift < 2; ++src_shift) {
            const u16 *src = words + 1 - src_shift;
            if (src_shift) /* the same words one halfword lower */
                for (size_t i = 0; i < count; ++i)
                    words[i] = words[i + 1];
            for (unsigned dst_shift = 0; dst_shift < 2; ++dst_shift) {
                check(src, count, pixels, dst_shift);
                check(src, count, pixels + 1, dst_shift);
                if (pixels)
                    check(src, count, pixels - 1 - below((u32)pixels), dst_shift);
            }
            size_t width = below(100) + 1;
            while (pixels % width)
                --width;
            if (pixels && pixels / width * (width + 8) <= MAX_PIXELS)
                check_rect(src, count, width, pixels / width, src_shift);
            if (src_shift)
                for (size_t i = count; i--;)
                    words[i + 1] = words[i];
        }
    }
    report.status = failures;
    report.status_slow = failures;
    report.beyond_intact = 1;
    report.same_twice = 1;
    report.done = ROM_DONE;
    for (;;) {
    }
}
