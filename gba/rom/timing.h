/* SPDX-License-Identifier: Zlib */
/* Cycles and frames for the ROMs pixpack builds (the test ROMs and the
 * viewer): timers 0 and 1 cascaded as one 32-bit counter of cycles, and the
 * wait for the next vertical blank. Its own register names, so it goes with
 * whichever GBA header the ROM uses. */
#ifndef ROM_TIMING_H
#define ROM_TIMING_H

#include <stdint.h>

#define ROM_REG16(a) (*(volatile uint16_t *)(a))
#define ROM_VCOUNT ROM_REG16(0x04000006)
#define ROM_TM0CNT_L ROM_REG16(0x04000100)
#define ROM_TM0CNT_H ROM_REG16(0x04000102)
#define ROM_TM1CNT_L ROM_REG16(0x04000104)
#define ROM_TM1CNT_H ROM_REG16(0x04000106)
#define ROM_TIMER_ON 0x0080
#define ROM_TIMER_CASCADE 0x0004
#define ROM_VISIBLE_LINES 160

static inline void timer_start(void)
{
    ROM_TM0CNT_H = 0;
    ROM_TM1CNT_H = 0;
    ROM_TM0CNT_L = 0;
    ROM_TM1CNT_L = 0;
    ROM_TM1CNT_H = ROM_TIMER_ON | ROM_TIMER_CASCADE;
    ROM_TM0CNT_H = ROM_TIMER_ON;
}

static inline uint32_t timer_stop(void)
{
    ROM_TM0CNT_H = 0;
    return (uint32_t)ROM_TM1CNT_L << 16 | ROM_TM0CNT_L;
}

/* The first line of the next vertical blank: one step a frame. */
static inline void next_frame(void)
{
    while (ROM_VCOUNT >= ROM_VISIBLE_LINES) {
    }
    while (ROM_VCOUNT < ROM_VISIBLE_LINES) {
    }
}

#endif
