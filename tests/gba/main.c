/* The test ROM: unpacks one generated array into the mode 3 screen, twice,
 * and leaves the outcome and the decode times for the harness. Built with
 * CASE_STEP, it unpacks it as a stream, CASE_STEP pixels a frame. */

#include "gba.h"
#include "picture.c" /* pixpack-convert's output, as it is */
#include "pixpack_unpack.h"
#include "rom/timing.h"
#include "rom_report.h"

/* Where the picture goes; the whole screen unless the build says otherwise. */
#ifndef CASE_RECT
#define CASE_RECT 0
#define CASE_X 0
#define CASE_Y 0
#define CASE_WIDTH SCREEN_WIDTH
#define CASE_HEIGHT SCREEN_HEIGHT
#endif

#ifndef CASE_STEP
#define CASE_STEP 0
#endif

#define SCREEN_PIXELS (SCREEN_WIDTH * SCREEN_HEIGHT)
#define VRAM_WORDS (VRAM_BG_BYTES / 2)

__attribute__((section(".report"))) volatile struct rom_report report;

static u16 beyond_pattern(unsigned i) { return (u16)(i * 0x9E5 + 0x1234); }

static void paint(void)
{
    u16 *v = VRAM;
    for (unsigned y = 0; y < SCREEN_HEIGHT; ++y)
        for (unsigned x = 0; x < SCREEN_WIDTH; ++x)
            *v++ = screen_pattern(x, y);
    for (unsigned i = SCREEN_PIXELS; i < VRAM_WORDS; ++i)
        VRAM[i] = beyond_pattern(i);
}

static int beyond_intact(void)
{
    for (unsigned i = SCREEN_PIXELS; i < VRAM_WORDS; ++i)
        if (VRAM[i] != beyond_pattern(i))
            return 0;
    return 1;
}

static u32 screen_hash(void)
{
    u32 h = 2166136261u;
    for (unsigned i = 0; i < SCREEN_PIXELS; ++i)
        h = (h ^ VRAM[i]) * 16777619u;
    return h;
}

static const size_t words = sizeof(picture) / sizeof(picture[0]);
static u16 *const target = VRAM + CASE_Y * SCREEN_WIDTH + CASE_X;

static int decode(void)
{
    if (CASE_RECT)
        return pixpack_unpack_rect(target, SCREEN_WIDTH, CASE_WIDTH, CASE_HEIGHT, picture, words);
    return pixpack_unpack(target, SCREEN_PIXELS, picture, words);
}

/* Paints the pattern, then decodes at the given wait states: the cycles of
 * all calls, and of the slowest in *largest, with their number in *steps. */
static u32 timed_decode(u16 waitcnt, volatile int32_t *status, u32 *largest, u32 *steps)
{
    REG_WAITCNT = waitcnt;
    paint();
    if (!CASE_STEP) {
        timer_start();
        *status = decode();
        *largest = timer_stop();
        *steps = 1;
        return *largest;
    }
    pixpack_stream s;
    if (CASE_RECT)
        pixpack_stream_init_rect(&s, target, SCREEN_WIDTH, CASE_WIDTH, CASE_HEIGHT, picture, words);
    else
        pixpack_stream_init(&s, target, SCREEN_PIXELS, picture, words);
    u32 sum = 0;
    int e;
    *largest = 0;
    *steps = 0;
    do {
        next_frame();
        timer_start();
        e = pixpack_stream_step(&s, CASE_STEP);
        u32 t = timer_stop();
        sum += t;
        *largest = t > *largest ? t : *largest;
        ++*steps;
    } while (e == PIXPACK_MORE);
    *status = e;
    return sum;
}

int main(void)
{
    report.done = 0;
    REG_DISPCNT = MODE_3 | BG2_ON;

    u32 largest, steps;
    report.cycles_slow = timed_decode(0x0000, &report.status_slow, &largest, &steps);
    u32 first = screen_hash();
    int intact = beyond_intact();
    report.cycles = timed_decode(0x4317, &report.status, &largest, &steps);
    report.largest_step = largest;
    report.steps = steps;
    report.beyond_intact = intact && beyond_intact();
    report.same_twice = screen_hash() == first;
    report.done = ROM_DONE;
    for (;;) {
    }
}
