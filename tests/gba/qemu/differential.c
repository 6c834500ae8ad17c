/* An ARM core of the decoder against the C alone, as a Linux ARM program
 * (under qemu-arm): random words, literal stretches, runs of 0 to 32767 and
 * damaged endings, unpacked by pixpack_unpack.c with the core and by the same
 * file built with PIXPACK_NO_ASM (its functions named ref_*), one-shot, as a
 * rectangle and as streams in random steps. The destination and the words lie
 * against pages that may not be touched (the words' own pages read-only), and
 * guard words fill the slack around the destination: both decoders must give
 * the same status, step for step, and leave the same bytes.
 *
 *   differential SEED CASES [FIRST]    cases FIRST .. FIRST + CASES - 1 of SEED
 *
 * Each case comes from SEED and its number alone, so a failing one can be run
 * again by itself. Exits 1 at the first disagreement, with what it was. */

#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include "pixpack_unpack.h"

int ref_unpack(uint16_t *dst, size_t dst_pixels, const uint16_t *src, size_t src_words);
int ref_unpack_rect(uint16_t *dst, size_t dst_stride, size_t width, size_t height,
                    const uint16_t *src, size_t src_words);
void ref_stream_init(pixpack_stream *s, uint16_t *dst, size_t dst_pixels, const uint16_t *src,
                     size_t src_words);
void ref_stream_init_rect(pixpack_stream *s, uint16_t *dst, size_t dst_stride, size_t width,
                          size_t height, const uint16_t *src, size_t src_words);
int ref_stream_step(pixpack_stream *s, size_t max_pixels);

#define PAGE 4096u
#define MAX_WORDS 20000u
#define MAX_BYTES (160u * 1024) /* of a destination: two runs of 32767 and more */
#define REGION (MAX_BYTES + 4 * PAGE)
#define GUARD 0xA5A5 /* bit 15 set: never a pixel */
#define MAX_STEPS 200000

/* xorshift64*, seeded per case and for the lazy core's choices. */
static uint64_t state;
uint32_t core_random(void)
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return (uint32_t)((state * 0x2545F4914F6CDD1Dull) >> 32);
}
static uint32_t below(uint32_t n) { return n ? core_random() % n : 0; }

/* A mapping of REGION bytes that may not be touched but for [lo, hi). */
struct region {
    uint8_t *base, *lo, *hi;
};

static void map(struct region *r)
{
    r->base = mmap(NULL, REGION, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (r->base == MAP_FAILED) {
        perror("mmap");
        exit(2);
    }
    r->lo = r->hi = r->base + PAGE;
}

static void open_up(struct region *r, uint8_t *lo, uint8_t *hi, int prot)
{
    if (r->hi > r->lo && mprotect(r->lo, (size_t)(r->hi - r->lo), PROT_NONE) != 0)
        perror("mprotect"), exit(2);
    r->lo = lo, r->hi = hi;
    if (hi > lo && mprotect(lo, (size_t)(hi - lo), prot) != 0)
        perror("mprotect"), exit(2);
}

static size_t pages(size_t bytes) { return (bytes + PAGE - 1) / PAGE * PAGE; }

/* Where `bytes` go in r, opened to PROT: against the end of a page, two bytes
 * short of it, at the start of one, two bytes past it, or amid some slack. */
static const char *const places[] = {"end", "end-2", "start", "start+2", "amid"};
static uint8_t *place(struct region *r, size_t bytes, unsigned how, int prot)
{
    uint8_t *lo = r->base + PAGE, *at;
    size_t span;
    switch (how) {
    case 0: span = pages(bytes), at = lo + span - bytes; break;
    case 1: span = pages(bytes + 2), at = lo + span - bytes - 2; break;
    case 2: span = pages(bytes), at = lo; break;
    case 3: span = pages(bytes + 2), at = lo + 2; break;
    default: {
        size_t before = 2 * below(PAGE), after = 2 * below(64);
        span = pages(before + bytes + after), at = lo + before;
    }
    }
    /* A page that stays PROT_NONE above what is opened: a core writing or
     * reading past its end then faults rather than reaching other memory. */
    if (lo + span > r->base + REGION - PAGE) {
        fprintf(stderr, "differential: %zu bytes placed %s leave no guard page above them\n", bytes,
                places[how < 4 ? how : 4]);
        exit(2);
    }
    open_up(r, lo, lo + span, prot);
    return at;
}

enum mode { ONE_SHOT, RECT, STREAM, STREAM_RECT, MODES };
static const char *const mode_names[] = {"one-shot", "rect", "stream", "stream rect"};

static uint16_t words_made[MAX_WORDS];
static uint16_t ref_dst[REGION / 2] __attribute__((aligned(4096)));
static struct region dst_region, src_region;
static unsigned long long counts[MODES], damaged, nulls, total_pixels;

static uint16_t colour(void) { return (uint16_t)(core_random() & 0x7FFF); }

/* Words for about `want` pixels: stretches of literals, short runs, runs of 2
 * and 3 among singles, runs of 5, 15 and 31 (the fast core's general path),
 * long runs up to 32767. */
static size_t make_words(uint16_t *w, size_t want, size_t *pixels)
{
    /* Lengths that sit at the edges of the cores' paths and tables. */
    static const uint16_t edges[] = {0, 1, 2, 3, 4, 5, 7, 8, 14, 15, 16, 17, 31, 32, 33};
    uint16_t pattern[8];
    size_t n = 0, p = 0;
    while (p < want && n + 400 < MAX_WORDS) {
        uint32_t kind = below(9), k = below(120) + 1;
        if (kind == 8) { /* a few of those lengths over and over, as a block's worth */
            uint32_t m = 1 + below(8);
            for (uint32_t i = 0; i < m; ++i)
                pattern[i] = edges[below(sizeof edges / sizeof edges[0])];
            for (k = k * 2; k && n + 2 < MAX_WORDS; --k) {
                uint32_t len = pattern[k % m];
                if (len == 1) {
                    w[n++] = colour();
                } else {
                    w[n++] = (uint16_t)(0x8000 | len);
                    w[n++] = colour();
                }
                p += len;
            }
            continue;
        }
        if (kind == 0) {
            for (; k; --k, ++p)
                w[n++] = colour();
            continue;
        }
        for (; k && n + 2 < MAX_WORDS; --k) {
            uint32_t len;
            switch (kind) {
            case 1: len = below(41); break;
            case 2: len = below(10) < 7 ? 1 : 2 + below(2); break;
            case 3: len = below(4) ? 15 - below(2) : below(2) ? 31 : 5; break;
            case 4: len = below(2) ? 1 : 2; break;
            case 5: len = below(3) ? 1 + below(4) : below(600); break;
            case 6: len = below(5) ? 1 : below(32768); k = k > 4 ? 4 : k; break;
            default: len = below(3) ? 1 : 32767 - below(3); k = k > 2 ? 2 : k; break;
            }
            if (len == 1 && below(8)) {
                w[n++] = colour();
            } else {
                w[n++] = (uint16_t)(0x8000 | len);
                w[n++] = colour();
            }
            p += len;
        }
    }
    *pixels = p;
    return n;
}

/* Now and then the end damaged: the words cut, a count where its colour should
 * be, a count without its colour, a word too many, a count made of any word. */
static size_t damage(uint16_t *w, size_t n)
{
    if (below(4))
        return n;
    ++damaged;
    switch (below(5)) {
    case 0: return n ? n - below((uint32_t)(n < 40 ? n : 40)) - 1 : 0;
    case 1: if (n > 1) w[n - 1 - below(n < 20 ? (uint32_t)n - 1 : 20)] |= 0x8000; return n;
    case 2: w[n] = (uint16_t)(0x8000 | below(5)); return n + 1;
    case 3: w[n] = colour(); return n + 1;
    default: if (n) w[below((uint32_t)n)] |= 0x8000; return n;
    }
}

static size_t pick_step(size_t pixels)
{
    switch (below(8)) {
    case 0: return 0;
    case 1: return SIZE_MAX;
    case 2: return 1 + below(40);
    default: return 1 + below((uint32_t)(pixels / 4 + 2));
    }
}

static int failed;
static void fail(uint64_t seed, uint64_t number, const char *what, enum mode mode, size_t pixels,
                 size_t width, size_t stride, size_t nwords, unsigned dst_how, unsigned src_how)
{
    fprintf(stderr,
            "case %llu of seed %llu: %s (%s, %zu pixels, width %zu, stride %zu, %zu words, "
            "destination %s, words %s)\n",
            (unsigned long long)number, (unsigned long long)seed, what, mode_names[mode], pixels,
            width, stride, nwords, places[dst_how], places[src_how]);
    failed = 1;
}

/* The case under way, for a fault's message. */
static char current[64] = "the cases at address 0\n";
static void on_fault(int sig)
{
    static const char head[] = "a fault (SIGSEGV or SIGBUS) in ";
    (void)!write(2, head, sizeof head - 1);
    (void)!write(2, current, strlen(current));
    signal(sig, SIG_DFL);
    raise(sig);
}

static void run_case(uint64_t seed, uint64_t number)
{
    snprintf(current, sizeof current, "case %llu of seed %llu\n", (unsigned long long)number,
             (unsigned long long)seed);
    state = (seed + 1) * 0x9E3779B97F4A7C15ull ^ (number + 1) * 0xD1B54A32D192ED03ull;
    for (int i = 0; i < 4; ++i)
        core_random();
    size_t made, want = below(4) ? below(3000) : below(70000);
    size_t n = damage(words_made, make_words(words_made, want, &made));
    enum mode mode = (enum mode)below(MODES);
    size_t pixels;
    switch (below(7)) {
    case 0: pixels = made + below(4); break;
    case 1: pixels = made > 3 ? made - below(4) : 0; break;
    case 2: pixels = below((uint32_t)made + 10); break;
    case 3: pixels = made > 600 ? made - below(600) : made; break;
    default: pixels = made; break;
    }
    if (pixels > MAX_BYTES / 2 - 1024)
        pixels = MAX_BYTES / 2 - 1024;
    size_t width = pixels, height = 1, stride = pixels;
    if (mode == RECT || mode == STREAM_RECT) {
        width = 1 + below(300);
        height = pixels / width + below(2);
        stride = width + (below(4) ? below(6) : 0);
        while (height && ((height - 1) * stride + width) * 2 > MAX_BYTES - 2 * PAGE)
            --height;
        pixels = height ? (height - 1) * stride + width : 0;
    }
    ++counts[mode];
    total_pixels += width * height;

    unsigned src_how = below(5), dst_how = below(5);
    uint16_t *src = (uint16_t *)place(&src_region, n * 2, src_how, PROT_READ | PROT_WRITE);
    memcpy(src, words_made, n * 2);
    mprotect(src_region.lo, (size_t)(src_region.hi - src_region.lo), PROT_READ);
    uint16_t *dst = (uint16_t *)place(&dst_region, pixels * 2, dst_how, PROT_READ | PROT_WRITE);
    size_t lo = (size_t)(dst_region.lo - dst_region.base) / 2;
    size_t len = (size_t)(dst_region.hi - dst_region.lo) / 2, at = (size_t)(dst - (uint16_t *)dst_region.base);
    uint16_t *mine = (uint16_t *)dst_region.lo, *ref = ref_dst + lo, *ref_at = ref_dst + at;
    for (size_t i = 0; i < len; ++i)
        mine[i] = ref[i] = GUARD;

    int got, expected;
    if (mode == ONE_SHOT) {
        got = pixpack_unpack(dst, pixels, src, n);
        expected = ref_unpack(ref_at, pixels, src, n);
    } else if (mode == RECT) {
        got = pixpack_unpack_rect(dst, stride, width, height, src, n);
        expected = ref_unpack_rect(ref_at, stride, width, height, src, n);
    } else {
        pixpack_stream s, r;
        if (mode == STREAM) {
            pixpack_stream_init(&s, dst, pixels, src, n);
            ref_stream_init(&r, ref_at, pixels, src, n);
        } else {
            pixpack_stream_init_rect(&s, dst, stride, width, height, src, n);
            ref_stream_init_rect(&r, ref_at, stride, width, height, src, n);
        }
        int steps = 0;
        do {
            size_t step = pick_step(width * height);
            got = pixpack_stream_step(&s, step);
            expected = ref_stream_step(&r, step);
        } while (got == expected && got == PIXPACK_MORE && ++steps < MAX_STEPS);
        if (got == expected) { /* over: the same answer again, nothing written */
            got = pixpack_stream_step(&s, 100);
            expected = ref_stream_step(&r, 100);
        }
    }
    char what[80];
    if (got != expected) {
        snprintf(what, sizeof what, "status %d, the C gives %d", got, expected);
        fail(seed, number, what, mode, pixels, width, stride, n, dst_how, src_how);
    } else if (memcmp(mine, ref, len * 2) != 0) {
        size_t i = 0;
        while (mine[i] == ref[i])
            ++i;
        snprintf(what, sizeof what, "word %td of the destination 0x%04x, the C gives 0x%04x",
                 (ptrdiff_t)(lo + i) - (ptrdiff_t)at, mine[i], ref[i]);
        fail(seed, number, what, mode, pixels, width, stride, n, dst_how, src_how);
    }
}

/* Nothing to write or to read at address 0: the answer at once. */
static void null_cases(void)
{
    static const uint16_t one[] = {0x1F};
    uint16_t d[4] = {GUARD, GUARD, GUARD, GUARD};
    pixpack_stream s;
    int bad = 0;
    bad |= pixpack_unpack(NULL, 0, NULL, 0) != PIXPACK_OK;
    bad |= pixpack_unpack_rect(NULL, 0, 0, 0, NULL, 0) != PIXPACK_OK;
    bad |= pixpack_unpack_rect(NULL, 240, 0, 160, NULL, 0) != PIXPACK_OK;
    bad |= pixpack_unpack_rect(NULL, 240, 240, 0, NULL, 0) != PIXPACK_OK;
    pixpack_stream_init(&s, NULL, 0, NULL, 0);
    bad |= pixpack_stream_step(&s, 2400) != PIXPACK_OK;
    pixpack_stream_init_rect(&s, NULL, 240, 0, 160, NULL, 0);
    bad |= pixpack_stream_step(&s, 2400) != PIXPACK_OK;
    bad |= pixpack_unpack(d, 4, NULL, 0) != PIXPACK_TOO_FEW;
    pixpack_stream_init(&s, d, 4, NULL, 0);
    bad |= pixpack_stream_step(&s, 2) != PIXPACK_TOO_FEW;
    bad |= pixpack_unpack(NULL, 0, one, 1) != PIXPACK_TOO_MANY;
    bad |= d[0] != GUARD || d[3] != GUARD;
    nulls = 10;
    if (bad) {
        fprintf(stderr, "an empty destination or no words at address 0: a wrong answer\n");
        failed = 1;
    }
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s SEED CASES [FIRST]\n", argv[0]);
        return 2;
    }
    uint64_t seed = strtoull(argv[1], NULL, 0), cases = strtoull(argv[2], NULL, 0);
    uint64_t first = argc > 3 ? strtoull(argv[3], NULL, 0) : 0;
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    signal(SIGSEGV, on_fault);
    signal(SIGBUS, on_fault);
    map(&dst_region);
    map(&src_region);
    null_cases();
    uint64_t done = 0;
    for (; done < cases && !failed; ++done)
        run_case(seed, first + done);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    printf("%llu cases of seed %llu from %llu (one-shot %llu, rect %llu, stream %llu, stream rect "
           "%llu; %llu damaged; %llu pixels) and %llu at address 0 in %.1f s: %s\n",
           (unsigned long long)done, (unsigned long long)seed, (unsigned long long)first,
           counts[ONE_SHOT], counts[RECT], counts[STREAM], counts[STREAM_RECT], damaged, total_pixels, nulls,
           (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9,
           failed ? "they differ" : "the same");
    return failed;
}
