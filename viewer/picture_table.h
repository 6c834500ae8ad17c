/* SPDX-License-Identifier: Zlib */
#ifndef PICTURE_TABLE_H
#define PICTURE_TABLE_H
/* What pixpack-convert --rom appends to the viewer ROM, and the viewer reads.
 * Little-endian 32-bit words, from the first multiple of 4 at or after the
 * end of the viewer's own image:
 *
 *   magic  count  background   then count entries:   width  height  words  offset
 *
 * background is a colour word (the screen around a smaller picture); each
 * entry's offset is where its words start, counted from the start of the ROM,
 * a multiple of 4. The words are the array pixpack-convert writes into a C
 * file, as they are. Shared by the viewer (C) and the converter (C++). */

#define PICTURE_TABLE_MAGIC 0x56505850u /* "PXPV" */
#define PICTURE_TABLE_HEAD_WORDS 3
#define PICTURE_ENTRY_WORDS 4

/* The viewer shows pictures up to the screen's size. */
#define VIEWER_MAX_WIDTH 240
#define VIEWER_MAX_HEIGHT 160

#endif
