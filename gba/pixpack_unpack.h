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
 * On ARM the functions are ARM code in section ".iwram", which GBA start-up
 * code copies to internal work RAM (define PIXPACK_NO_IWRAM to keep the C in
 * the default text section), and their bulk is pixpack_unpack_arm.s: build
 * it too, or define PIXPACK_NO_ASM for the plain C loop at a fraction of the speed.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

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

#ifdef __cplusplus
}
#endif

#endif
