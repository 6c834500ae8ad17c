/* The test ROM: unpacks one generated array into the mode 3 screen, twice,
 * and leaves the outcome and the decode times for the harness. */

#include "gba.h"
#include "picture.c" /* pixpack-convert's output, as it is */
#include "pixpack_unpack.h"
#include "rom_report.h"

/* Where the picture goes; the whole screen unless the build says otherwise. */
#ifndef CASE_RECT
#define CASE_RECT 0
#define CASE_X 0
#define CASE_Y 0
#define CASE_WIDTH SCREEN_WIDTH
#define CASE_HEIGHT SCREEN_HEIGHT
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

static int decode(void)
{
    const size_t words = sizeof(picture) / sizeof(picture[0]);
    if (CASE_RECT)
        return pixpack_unpack_rect(VRAM + CASE_Y * SCREEN_WIDTH + CASE_X, SCREEN_WIDTH,
                                   CASE_WIDTH, CASE_HEIGHT, picture, words);
    return pixpack_unpack(VRAM, SCREEN_PIXELS, picture, words);
}

/* Paints the pattern, then times one decode with timers 0 and 1 as one 32-bit counter. */
static u32 timed_decode(u16 waitcnt, volatile int32_t *status)
{
    REG_WAITCNT = waitcnt;
    paint();
    REG_TM0CNT_H = 0;
    REG_TM1CNT_H = 0;
    REG_TM0CNT_L = 0;
    REG_TM1CNT_L = 0;
    REG_TM1CNT_H = TIMER_ON | TIMER_CASCADE;
    REG_TM0CNT_H = TIMER_ON;
    int s = decode();
    REG_TM0CNT_H = 0;
    *status = s;
    return (u32)REG_TM1CNT_L << 16 | REG_TM0CNT_L;
}

int main(void)
{
    report.done = 0;
    REG_DISPCNT = MODE_3 | BG2_ON;

    report.cycles_slow = timed_decode(0x0000, &report.status_slow);
    u32 first = screen_hash();
    int intact = beyond_intact();
    report.cycles = timed_decode(0x4317, &report.status);
    report.beyond_intact = intact && beyond_intact();
    report.same_twice = screen_hash() == first;
    report.done = ROM_DONE;
    for (;;) {
    }
}
