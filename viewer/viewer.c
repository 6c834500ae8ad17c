/* SPDX-License-Identifier: Zlib */
/* The viewer ROM: shows the pictures pixpack-convert --rom appended to it,
 * one at a time in mode 3, centred on the background colour. Left/Right or
 * L/R go to the previous/next picture, which unpacks as a stream over a few
 * frames so the keys stay live; Select toggles a line at the bottom with the
 * picture's number, size and unpack time in frames. */

#include <stddef.h>
#include <stdint.h>

#include "picture_table.h"
#include "pixpack_unpack.h"
#include "rom/timing.h"

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;

#define REG16(a) (*(volatile u16 *)(a))
#define REG32(a) (*(volatile u32 *)(a))
#define REG_DISPCNT REG16(0x04000000)
#define REG_DMA3SAD REG32(0x040000D4)
#define REG_DMA3DAD REG32(0x040000D8)
#define REG_DMA3CNT REG32(0x040000DC)
#define REG_KEYINPUT REG16(0x04000130)
#define REG_WAITCNT REG16(0x04000204)

#define MODE_3 0x0003
#define BG2_ON 0x0400
#define DMA_ON_32 0x84000000u /* enable, 32-bit units */
#define DMA_SOURCE_FIXED 0x01000000u

#define KEY_SELECT 0x0004
#define KEY_RIGHT 0x0010
#define KEY_LEFT 0x0020
#define KEY_R 0x0100
#define KEY_L 0x0200

#define SCREEN_WIDTH 240
#define SCREEN_HEIGHT 160
#define VRAM ((u16 *)0x06000000)
#define CYCLES_PER_FRAME 280896u

/* Pixels unpacked a frame: a photograph's 38,400 in four frames, each step
 * well under a frame's time with the default tier. */
#define STEP_PIXELS 9600

/* The overlay's strip at the bottom of the screen, and where the picture
 * under it waits while it is shown (EWRAM, which the viewer uses for
 * nothing else). */
#define GLYPH_WIDTH 5
#define GLYPH_HEIGHT 7
#define CELL_WIDTH 6
#define STRIP_HEIGHT (GLYPH_HEIGHT + 2)
#define STRIP_TOP (SCREEN_HEIGHT - STRIP_HEIGHT)
#define STRIP_PIXELS (SCREEN_WIDTH * STRIP_HEIGHT)
#define STRIP_SAVE ((u16 *)0x02000000)
#define TEXT_COLOUR 0x7FFF
#define STRIP_COLOUR 0x0000

struct picture_entry {
    u32 width, height, words, offset;
};

struct picture_table {
    u32 magic, count, background;
    struct picture_entry entry[];
};

/* Where the linker put the end of the viewer's image; the table follows. */
extern const u8 __rom_end[];

/* The glyphs, rows top down, bit 4 the leftmost pixel: just what the
 * overlay and the "no pictures" screen write. */
static const char glyph_chars[] = "0123456789/.xACEFIMNOPRSTU";
static const u8 glyphs[][GLYPH_HEIGHT] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, /* 0 */
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}, /* 1 */
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, /* 2 */
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}, /* 3 */
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, /* 4 */
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}, /* 5 */
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, /* 6 */
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}, /* 7 */
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, /* 8 */
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}, /* 9 */
    {0x01, 0x02, 0x02, 0x04, 0x08, 0x08, 0x10}, /* / */
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}, /* . */
    {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}, /* x */
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, /* A */
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, /* C */
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, /* E */
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, /* F */
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, /* I */
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, /* M */
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, /* N */
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, /* O */
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, /* P */
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, /* R */
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, /* S */
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, /* T */
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, /* U */
};

/* Text at x, y on the screen, one cell a character; others are blank. */
static void draw_text(int x, int y, const char *text)
{
    for (; *text && x + GLYPH_WIDTH <= SCREEN_WIDTH; ++text, x += CELL_WIDTH) {
        const char *at = glyph_chars;
        while (*at && *at != *text)
            ++at;
        if (!*at)
            continue;
        const u8 *rows = glyphs[at - glyph_chars];
        for (int r = 0; r < GLYPH_HEIGHT; ++r)
            for (int c = 0; c < GLYPH_WIDTH; ++c)
                if (rows[r] >> (GLYPH_WIDTH - 1 - c) & 1)
                    VRAM[(y + r) * SCREEN_WIDTH + x + c] = TEXT_COLOUR;
    }
}

/* n in decimal at text; the end. */
static char *put_number(char *text, u32 n)
{
    char digits[10];
    int count = 0;
    do {
        digits[count++] = (char)('0' + n % 10);
        n /= 10;
    } while (n);
    while (count)
        *text++ = digits[--count];
    return text;
}

static char *put_text(char *text, const char *s)
{
    while (*s)
        *text++ = *s++;
    return text;
}

/* 32-bit DMA of words words; a fixed source fills. */
static void dma_words(void *dst, const void *src, u32 words, u32 mode)
{
    REG_DMA3SAD = (u32)src;
    REG_DMA3DAD = (u32)dst;
    REG_DMA3CNT = DMA_ON_32 | mode | words;
}

static void fill_screen(u16 colour)
{
    static volatile u32 both;
    both = colour | (u32)colour << 16;
    dma_words(VRAM, (const void *)&both, SCREEN_WIDTH * SCREEN_HEIGHT / 2, DMA_SOURCE_FIXED);
}

static const struct picture_table *table;
static pixpack_stream stream;
static u32 shown;        /* the picture on the screen or being unpacked */
static int status;       /* of its stream: PIXPACK_MORE until it is done */
static u32 cycles;       /* its unpack time so far */
static int overlay_on;   /* Select asked for the overlay */
static int overlay_shown; /* it is on the screen, the picture under it in STRIP_SAVE */

/* Clears the screen and starts unpacking picture i. */
static void start_picture(u32 i)
{
    const struct picture_entry *e = &table->entry[i];
    shown = i;
    cycles = 0;
    overlay_shown = 0;
    fill_screen((u16)table->background);
    status = PIXPACK_MORE;
    if (e->width > VIEWER_MAX_WIDTH || e->height > VIEWER_MAX_HEIGHT) {
        status = PIXPACK_TOO_MANY; /* never written so by --rom; keeps VRAM safe */
        return;
    }
    u16 *at = VRAM + (SCREEN_HEIGHT - e->height) / 2 * SCREEN_WIDTH + (SCREEN_WIDTH - e->width) / 2;
    pixpack_stream_init_rect(&stream, at, SCREEN_WIDTH, e->width, e->height,
                             (const uint16_t *)(0x08000000u + e->offset), e->words);
}

/* "2/3  240x160  1.21 FRAMES": the picture, its size and its unpack time. */
static void show_overlay(void)
{
    const struct picture_entry *e = &table->entry[shown];
    char line[64];
    char *t = put_number(line, shown + 1);
    *t++ = '/';
    t = put_number(t, table->count);
    t = put_text(t, "  ");
    t = put_number(t, e->width);
    *t++ = 'x';
    t = put_number(t, e->height);
    t = put_text(t, "  ");
    const u32 hundredths = (cycles * 100 + CYCLES_PER_FRAME / 2) / CYCLES_PER_FRAME;
    t = put_number(t, hundredths / 100);
    *t++ = '.';
    *t++ = (char)('0' + hundredths / 10 % 10);
    *t++ = (char)('0' + hundredths % 10);
    t = put_text(t, " FRAMES");
    *t = 0;

    u16 *strip = VRAM + STRIP_TOP * SCREEN_WIDTH;
    dma_words(STRIP_SAVE, strip, STRIP_PIXELS / 2, 0);
    static volatile u32 dark = STRIP_COLOUR | (u32)STRIP_COLOUR << 16;
    dma_words(strip, (const void *)&dark, STRIP_PIXELS / 2, DMA_SOURCE_FIXED);
    draw_text(2, STRIP_TOP + 1, line);
    overlay_shown = 1;
}

static void hide_overlay(void)
{
    dma_words(VRAM + STRIP_TOP * SCREEN_WIDTH, STRIP_SAVE, STRIP_PIXELS / 2, 0);
    overlay_shown = 0;
}

int main(void)
{
    REG_WAITCNT = 0x4317;
    REG_DISPCNT = MODE_3 | BG2_ON;
    table = (const struct picture_table *)(((u32)__rom_end + 3) & ~3u);
    if (table->magic != PICTURE_TABLE_MAGIC || table->count == 0) {
        fill_screen(0);
        draw_text(87, 76, "NO PICTURES");
        for (;;) {
        }
    }

    start_picture(0);
    u16 held = 0;
    for (;;) {
        next_frame();
        const u16 keys = (u16)~REG_KEYINPUT & 0x03FF;
        const u16 pressed = keys & (u16)~held;
        held = keys;
        if (pressed & (KEY_RIGHT | KEY_R))
            start_picture(shown + 1 < table->count ? shown + 1 : 0);
        else if (pressed & (KEY_LEFT | KEY_L))
            start_picture(shown ? shown - 1 : table->count - 1);
        if (pressed & KEY_SELECT)
            overlay_on = !overlay_on;

        if (status == PIXPACK_MORE) {
            timer_start();
            status = pixpack_stream_step(&stream, STEP_PIXELS);
            cycles += timer_stop();
        }
        if (status != PIXPACK_MORE && overlay_on != overlay_shown) {
            if (overlay_on)
                show_overlay();
            else
                hide_overlay();
        }
    }
}
