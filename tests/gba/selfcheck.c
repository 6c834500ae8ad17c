/* A test ROM without a picture: random word streams unpacked by the decoder
 * as built for the GBA (its ARM bulk included), at once and in steps, and by
 * a plain loop, at every alignment of words and pixels, with the destination
 * too small, too large and exact; built with SELFCHECK_TAILS=1, mixes of runs
 * cut and damaged at every distance from the end of the destination instead.
 * Reports the number of mismatches as its status. */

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
#ifndef SELFCHECK_TAILS /* 1: the probes near the end of the destination instead */
#define SELFCHECK_TAILS 0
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

/* The probes call the reference and the comparisons thousands of times: ARM code in IWRAM, as the ROM's
 * Thumb code would take most of the run time. */
#define FAST_CODE __attribute__((section(".iwram"), target("arm"), noinline, long_call))

/* The decoder's contract, one word at a time. */
FAST_CODE static int reference(u16 *dst, size_t n, const u16 *src, size_t count)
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

/* The words, made at words + 1, moved so that they start at words + 1 - shift:
 * the same words at the other alignment. */
static unsigned words_shift;
FAST_CODE static const u16 *place(size_t count, unsigned shift)
{
    if (shift && !words_shift)
        for (size_t i = 0; i < count; ++i)
            words[i] = words[i + 1];
    if (!shift && words_shift)
        for (size_t i = count; i--;)
            words[i + 1] = words[i];
    words_shift = shift;
    return words + 1 - shift;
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

/* Sets buf[0 .. len-1] to the guard word, two at a time (buf aligned). */
FAST_CODE static void guard_all(u16 *buf, size_t len)
{
    u32 *pairs = (u32 *)buf;
    for (size_t i = 0; i < len / 2; ++i)
        pairs[i] = GUARD_WORD * 0x10001u;
    if (len & 1)
        buf[len - 1] = GUARD_WORD;
}

/* Whether got differs from the guard word outside got[at .. at+pixels-1] or
 * from flat inside it. */
FAST_CODE static int differs(size_t len, size_t at, size_t pixels, const u16 *flat)
{
    u32 wrong = 0;
    for (size_t i = 0; i < at; ++i)
        wrong |= got[i] ^ GUARD_WORD;
    for (size_t i = 0; i < pixels; ++i)
        wrong |= got[at + i] ^ flat[i];
    for (size_t i = at + pixels; i < len; ++i)
        wrong |= got[i] ^ GUARD_WORD;
    return wrong != 0;
}

/* The same as check() at all four alignments of words and pixels, for the
 * words made at words + 1, against one run of the reference (into the buffer
 * past those that wipe() covers). */
static void check_aligned(size_t count, size_t pixels)
{
    u16 *flat = want + MAX_PIXELS + 2 * GUARD + 2;
    guard_all(flat, pixels);
    int expected = reference(flat, pixels, words + 1, count);
    size_t len = pixels + 2 * GUARD + 2;
    for (unsigned src_shift = 0; src_shift < 2; ++src_shift) {
        const u16 *src = place(count, src_shift);
        for (unsigned dst_shift = 0; dst_shift < 2; ++dst_shift) {
            guard_all(got, len);
            if (pixpack_unpack(got + GUARD + dst_shift, pixels, src, count) != expected)
                ++failures;
            failures += differs(len, GUARD + dst_shift, pixels, flat);
        }
    }
    place(count, 0);
}

/* As check(), as a stream in steps of random sizes, none, short and long:
 * what the one-shot function gives, also on error. */
static void check_stream(const u16 *src, size_t count, size_t pixels, unsigned dst_shift)
{
    size_t len = wipe(pixels);
    int expected = reference(want + GUARD + dst_shift, pixels, src, count), e;
    pixpack_stream s;
    pixpack_stream_init(&s, got + GUARD + dst_shift, pixels, src, count);
    do
        e = pixpack_stream_step(&s, below(3) ? below(40) : below(700));
    while (e == PIXPACK_MORE);
    if (e != expected)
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
                const u16 *src = place(n, src_shift);
                for (unsigned dst_shift = 0; dst_shift < 2; ++dst_shift)
                    check(src, n, pixels, dst_shift);
            }
            place(n, 0);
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
    for (size_t cut = 260; cut < 520; ++cut)
        check_aligned(n, pixels - cut);

    /* A run of 5, which leads into that path, then blocks of a run of 31 and
     * seven of 15: after a run that checks its own room, the most the rest of
     * its block writes. Cut at every distance over three blocks. */
    n = pixels = 0;
    words[1 + n++] = 0x8005;
    words[1 + n++] = (u16)(next_random() & 0x7FFF);
    pixels += 5;
    while (n < 2 + 6 * 16) {
        u32 len = (n - 2) % 16 == 0 ? 31 : 15;
        words[1 + n++] = (u16)(0x8000 | len);
        words[1 + n++] = (u16)(next_random() & 0x7FFF);
        pixels += len;
    }
    for (size_t cut = 300; cut < 720; ++cut)
        check_aligned(n, pixels - cut);
}

/* The tails: destinations of TAIL_FROM to TAIL_FROM + TAIL - 1 pixels, so that
 * each place of a mix lies at every distance from the end within the last TAIL
 * pixels of one of them. */
#define TAIL_FROM 400
#define TAIL 400
#define EARLY_ROOM 64

/* Words of a mix for at least `pixels` pixels. Mix 0: runs of 12 with runs of
 * 31 among them (the longest the fast core's general path keeps, then the
 * rest of its block) and runs of 5 (which lead into that path). Mix 1: single
 * pixels, a run of 3 in each sixteen words and up to two runs of 2, as in a
 * photograph, but with the runs of 3 too few for the fast core to leave its
 * blocks of singles for them: each takes a pixel more than its two words.
 * Mix 2: single pixels and runs of 2 and 3 in any order, nearly half runs of
 * 3, the most the compact core writes from a window of words. Mix 3: mostly
 * runs of 15, the longest the fast core's general path stores on the spot, so
 * that its blocks write the most they can. Mix 4: stretches of 96 pixels of
 * runs of 3, then of runs of 4: blocks of the most the fast core lets through
 * on its quick look near the end (runs of up to 3), and of runs just too
 * long for it. */
static size_t mix_words(u16 *out, unsigned mix, size_t pixels)
{
    size_t n = 0, p = 0;
    unsigned twos = 0;
    while (p < pixels) {
        u32 pick = below(100), len;
        if (mix == 0) {
            len = pick < 12 ? 5 : pick < 40 ? 31 : 12;
        } else if (mix == 2) {
            len = pick < 45 ? 3 : pick < 60 ? 2 : 1;
        } else if (mix == 3) {
            len = pick < 75 ? 15 : pick < 90 ? 14 : 1;
        } else if (mix == 4) {
            len = p / 96 % 2 ? 4 : 3;
        } else if (n % 16 == 14) {
            len = 3;
            twos = 0;
        } else {
            len = n % 16 < 13 && twos < 2 && pick < 10 ? 2 : 1;
            twos += len == 2;
        }
        put(out, &n, &p, len == 1, len, 0);
    }
    return n;
}

/* How the words around the last pixel of the destination are cut or damaged;
 * `at` is the word that gives it, a single pixel or a count, `first` the pixel
 * that word starts at. */
enum tail_cut {
    TAIL_ON,        /* the words go on past the destination */
    TAIL_EXACT,     /* they end with it, a run shortened to fit */
    TAIL_SHORT,     /* they end just before the word that gives it */
    TAIL_EARLY,     /* so, but with room for EARLY_ROOM more pixels */
    TAIL_DANGLING,  /* they end with a count word there */
    TAIL_COUNT,     /* a count word where its colour word should be */
    TAIL_CUTS
};

static void check_tail_cut(size_t n, size_t pixels, size_t at, size_t first, enum tail_cut cut)
{
    u16 *w = words + 1;
    int run = (w[at] & 0x8000) != 0;
    u16 kept[2] = {w[at], w[at + 1]};
    size_t count = n;
    switch (cut) {
    case TAIL_ON:
    case TAIL_CUTS:
        break;
    case TAIL_EXACT:
        if (run)
            w[at] = (u16)(0x8000 | (pixels - first));
        count = at + 1 + (size_t)run;
        break;
    case TAIL_SHORT:
        count = at;
        break;
    case TAIL_EARLY:
        count = at;
        pixels += EARLY_ROOM;
        break;
    case TAIL_DANGLING:
        w[at] |= 0x8000;
        count = at + 1;
        break;
    case TAIL_COUNT:
        w[at] |= 0x8000;
        w[at + 1] = 0x8002;
        break;
    }
    check_aligned(count, pixels);
    w[at] = kept[0];
    w[at + 1] = kept[1];
}

/* Each mix cut at every distance from the end of the destination, at all four
 * alignments of words and pixels, whole and damaged there. */
static void check_tails(void)
{
    for (unsigned mix = 0; mix < 5; ++mix) {
        u16 *w = words + 1;
        size_t n = mix_words(w, mix, TAIL_FROM + TAIL + 64), at = 0, first = 0;
        for (size_t pixels = TAIL_FROM; pixels < TAIL_FROM + TAIL; ++pixels) {
            for (;;) {
                size_t len = w[at] & 0x8000 ? w[at] & 0x7FFFu : 1;
                if (first + len >= pixels)
                    break;
                first += len;
                at += w[at] & 0x8000 ? 2 : 1;
            }
            for (int cut = TAIL_ON; cut < TAIL_CUTS; ++cut)
                check_tail_cut(n, pixels, at, first, (enum tail_cut)cut);
        }
    }
}

/* A stretch of 0 to 47 literals, then runs of 3, 7 and single pixels in an
 * order that writes the most between two looks at the end (two runs of 3 at
 * the end of a block of literals, a run of 7 whose colour starts a window with
 * a literal and a run of 3 after it), then literals: into destinations ending
 * at each of its pixels, and with the words ending at each of them, at all
 * four alignments. */
static void check_near_runs(void)
{
    static const unsigned char group[] = {3, 3, 7, 1, 3, 3, 1, 3};
    for (size_t lead = 0; lead < 48; ++lead) {
        size_t n = 0, pixels = 0;
        for (size_t i = 0; i < lead; ++i)
            put(words + 1, &n, &pixels, 1, 1, 0);
        for (size_t i = 0; i < sizeof group; ++i)
            put(words + 1, &n, &pixels, group[i] == 1, group[i], 0);
        size_t end = pixels;
        for (size_t i = 0; i < 16; ++i)
            put(words + 1, &n, &pixels, 1, 1, 0);
        for (size_t cut = lead; cut <= end + 8; ++cut)
            check_aligned(n, cut);
        for (size_t count = lead; count < n; ++count)
            check_aligned(count, pixels); /* the words end early: too few */
    }
}

/* Single pixels and runs of 2, mostly runs (the dense blocks' mode), the
 * words ending at each of the last 64 before the destination is full, at all
 * four alignments: no block may take a word past the end for a pixel. */
static void check_dense_ends(void)
{
    size_t n = 0, pixels = 0;
    while (n < 320)
        put(words + 1, &n, &pixels, below(4) == 0, 2, 0);
    for (size_t count = n - 64; count < n; ++count)
        check_aligned(count, pixels);
}

/* The same words into rows of 20 pixels 21 apart, where each row puts the
 * pixels out of step with the words or back, as a stream in steps of 7 rows
 * (a step carries what the core learnt to the next), the words ending at each
 * of the last 64, at all four alignments. */
static void check_dense_rows(void)
{
    const size_t width = 20, stride = 21;
    size_t n = 0, pixels = 0;
    while (n < 320)
        put(words + 1, &n, &pixels, below(4) == 0, 2, 0);
    size_t height = pixels / width, len = wipe(stride * height);
    u16 *flat = want + MAX_PIXELS + 2 * GUARD + 2; /* past what wipe() covers */
    for (size_t count = n - 64; count < n; ++count)
        for (unsigned src_shift = 0; src_shift < 2; ++src_shift) {
            const u16 *src = place(count, src_shift);
            guard_all(flat, width * height);
            int expected = reference(flat, width * height, src, count), e;
            for (unsigned shift = 0; shift < 2; ++shift) {
                guard_all(got, len);
                guard_all(want, len);
                for (size_t i = 0; i < width * height; ++i)
                    want[GUARD + shift + i / width * stride + i % width] = flat[i];
                pixpack_stream s;
                pixpack_stream_init_rect(&s, got + GUARD + shift, stride, width, height, src, count);
                do
                    e = pixpack_stream_step(&s, 7 * width);
                while (e == PIXPACK_MORE);
                failures += e != expected;
                compare(len);
            }
        }
    place(n, 0);
}

/* Nothing to write or nothing to read at address 0: the limits a core takes
 * from the ends must not pass below it. The answer at once, and the start of
 * EWRAM, where a core that ran on from 0 would write, untouched. */
static void check_null(void)
{
    pixpack_stream s;
    for (size_t i = 0; i < 8; ++i)
        words[i] = got[i] = GUARD_WORD;
    failures += pixpack_unpack(NULL, 0, NULL, 0) != PIXPACK_OK;
    failures += pixpack_unpack_rect(NULL, 0, 0, 0, NULL, 0) != PIXPACK_OK;
    failures += pixpack_unpack_rect(NULL, 240, 0, 160, NULL, 0) != PIXPACK_OK;
    pixpack_stream_init(&s, NULL, 0, NULL, 0);
    failures += pixpack_stream_step(&s, 2400) != PIXPACK_OK;
    pixpack_stream_init_rect(&s, NULL, 240, 0, 160, NULL, 0);
    failures += pixpack_stream_step(&s, 2400) != PIXPACK_OK;
    failures += pixpack_unpack(got, 8, NULL, 0) != PIXPACK_TOO_FEW;
    pixpack_stream_init(&s, got, 8, NULL, 0);
    failures += pixpack_stream_step(&s, 4) != PIXPACK_TOO_FEW;
    for (size_t i = 0; i < 8; ++i)
        failures += (words[i] != GUARD_WORD) + (got[i] != GUARD_WORD);
    words[0] = 0x1F;
    failures += pixpack_unpack(NULL, 0, words, 1) != PIXPACK_TOO_MANY;
}

/* Random words, whole, cut and too short, into the screen and into rectangles. */
static void random_trials(void)
{
    for (int trial = 0; trial < TRIALS; ++trial) {
        size_t pixels;
        trial_errors = trial % 5 == 4;
        size_t count = make_words(words + 1, below(MAX_PIXELS - 64), &pixels);
        if (pixels > MAX_PIXELS - 2)
            continue;
        if (trial % 5 == 4 && count) /* a count word with nothing, or a count, after it */
            words[1 + (trial % 10 == 4 ? count++ : below((u32)count))] = 0x8003;
        for (unsigned src_shift = 0; src_shift < 2; ++src_shift) {
            const u16 *src = place(count, src_shift);
            for (unsigned dst_shift = 0; dst_shift < 2; ++dst_shift) {
                check(src, count, pixels, dst_shift);
                check(src, count, pixels + 1, dst_shift);
                if (pixels)
                    check(src, count, pixels - 1 - below((u32)pixels), dst_shift);
                check_stream(src, count, pixels + 1 - below(3), dst_shift);
            }
            size_t width = below(100) + 1;
            while (pixels % width)
                --width;
            if (pixels && pixels / width * (width + 8) <= MAX_PIXELS)
                check_rect(src, count, width, pixels / width, src_shift);
        }
        place(count, 0);
    }
}

int main(void)
{
    report.done = 0;
    REG_WAITCNT = 0x4317;
    if (SELFCHECK_TAILS) {
        check_near_end();
        check_tails();
        check_near_runs();
        check_dense_ends();
        check_dense_rows();
    } else {
        check_null();
        for (int stretch = 0; stretch < 4; ++stretch)
            check_breaks();
        random_trials();
    }
    report.status = failures;
    report.status_slow = failures;
    report.beyond_intact = 1;
    report.same_twice = 1;
    report.done = ROM_DONE;
    for (;;) {
    }
}
