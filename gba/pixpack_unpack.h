/* SPDX-License-Identifier: Zlib */
#ifndef PIXPACK_UNPACK_H
#define PIXPACK_UNPACK_H
/* Unpacks the arrays pixpack-convert writes: freestanding C99, for the GBA or any host.
 *
 *   colour word   15 | 14 ..... 10 | 9 ...... 5 | 4 ...... 0
 *                  0 |   blue      |   green    |   red        one pixel
 *
 *   count word    15 | 14 ................................ 0
 *                  1 | run length n, 2 ... 32767               the next word is n pixels
 *
 * Pixels run in row-major order, rows joined without a marker, so a run may
 * cross the end of a row. The array holds no size: the caller says how many
 * pixels it must give, and gets an error when the words give more or fewer.
 *
 * Only 16- and 32-bit stores reach the destination (an 8-bit store to VRAM
 * writes its byte twice), and nothing outside it is written, also on error;
 * on error the pixels decoded so far are in place. Counts 0x8000 and 0x8001
 * are never written but are read as runs of 0 and 1.
 *
 * Of memory a decode reads only the src_words words at src, also on error:
 * nothing past the last or before the first, so they may end where readable
 * memory ends. The C reads them one 16-bit word at a time or in 32-bit pairs
 * inside them; the ARM cores load aligned 32-bit words, which may hold the
 * other half beside the first or the last word too, never on another page.
 *
 * A stream spreads one decode over many calls, a few thousand pixels each
 * (one a frame, say), with the same results, pixel for pixel and error for
 * error, as the one-shot functions, which are built on it.
 *
 * On the GBA the hot path is ARM code in internal work RAM (section ".iwram",
 * which start-up code copies there): pixpack_unpack_arm.s, or the larger and
 * faster pixpack_unpack_fast.s (its parts in pixpack_unpack_fast/, assembled
 * with -I of this folder), built beside pixpack_unpack.c, which then does
 * only set-up, row ends and errors, from the default text section, Thumb or
 * ARM as the game builds it. Define PIXPACK_NO_ASM for the C loop alone, in
 * IWRAM, or with PIXPACK_NO_IWRAM too in the default text section, at a
 * fraction of the speed.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PIXPACK_MORE 1 /* a stream has pixels left to write */
#define PIXPACK_OK 0
#define PIXPACK_TOO_MANY (-1)       /* the words give more pixels than the destination holds */
#define PIXPACK_TOO_FEW (-2)        /* the words end before the destination is full */
#define PIXPACK_DANGLING_COUNT (-3) /* a count word not followed by a colour word */

/* IWRAM lies out of reach of a plain branch from ROM. */
#if defined(__arm__) && defined(__GNUC__) && !defined(PIXPACK_NO_IWRAM)
#define PIXPACK_CALL __attribute__((long_call))
#else
#define PIXPACK_CALL
#endif

/* Fills dst[0 .. dst_pixels-1] from the src_words words at src; 0 or an error code. */
PIXPACK_CALL int pixpack_unpack(uint16_t *dst, size_t dst_pixels, const uint16_t *src,
                                size_t src_words);

/* Fills a width x height rectangle whose rows start dst_stride pixels apart. */
PIXPACK_CALL int pixpack_unpack_rect(uint16_t *dst, size_t dst_stride, size_t width,
                                     size_t height, const uint16_t *src, size_t src_words);

/* Where a decode stands: the pixels still to write in this span, the words
 * still to read and the pixels still owed to the run read last (cut where a
 * span ended), and what a core has learnt about the words so far, kept from
 * one call to the next (zero at the start; only the fast core uses it).
 * Private to pixpack_unpack.c and the assembly cores, which read and write it
 * at fixed offsets. */
struct pixpack_cursor {
    uint16_t *d;
    uint16_t *dend;
    const uint16_t *p;
    const uint16_t *pend;
    uint32_t run;
    uint32_t colour;
    uint32_t learnt[4];
};

/* A decode in steps, in memory the caller owns (no allocation, no globals).
 * Its fields are private: set them with an init function, then call
 * pixpack_stream_step until it returns anything but PIXPACK_MORE. The
 * destination and the words must stay in place until then. */
typedef struct pixpack_stream {
    struct pixpack_cursor at;
    uint16_t *row_end; /* the end of the row being filled */
    size_t stride, width;
    size_t rows;       /* rows still to start after this one */
    int status;        /* PIXPACK_MORE until the decode is over */
} pixpack_stream;

/* Sets s up to fill dst[0 .. dst_pixels-1] from the src_words words at src. */
PIXPACK_CALL void pixpack_stream_init(pixpack_stream *s, uint16_t *dst, size_t dst_pixels,
                                      const uint16_t *src, size_t src_words);

/* Sets s up to fill a width x height rectangle whose rows start dst_stride pixels apart. */
PIXPACK_CALL void pixpack_stream_init_rect(pixpack_stream *s, uint16_t *dst, size_t dst_stride,
                                           size_t width, size_t height, const uint16_t *src,
                                           size_t src_words);

/* Writes at most max_pixels more pixels. PIXPACK_MORE while pixels remain
 * (also for max_pixels 0, which writes nothing), else what the one-shot
 * function returns: PIXPACK_OK when the destination is full and the words are
 * used up, or an error code, with the same pixels in place. Once over, every
 * further call returns the same again and writes nothing. */
PIXPACK_CALL int pixpack_stream_step(pixpack_stream *s, size_t max_pixels);

#ifdef __cplusplus
}
#endif

#endif
