/* What the test ROM leaves for the harness at the start of IWRAM, and the
 * pattern it puts on the screen first. Shared by the ROM and the harness. */
#ifndef ROM_REPORT_H
#define ROM_REPORT_H

#include <stdint.h>

#define ROM_REPORT_ADDRESS 0x03000000u
#define ROM_DONE 0x454E4F44u /* "DONE" */

struct rom_report {
    uint32_t done;           /* ROM_DONE once both decodes are over */
    int32_t status;          /* what the decoder returned, at WAITCNT 0x4317 */
    int32_t status_slow;     /* and at the wait states after reset */
    uint32_t cycles;         /* decode cycles at WAITCNT 0x4317 */
    uint32_t cycles_slow;    /* decode cycles at WAITCNT 0 */
    uint32_t beyond_intact;  /* 1 when VRAM past the screen kept its pattern */
    uint32_t same_twice;     /* 1 when both decodes left the same screen */
    uint32_t largest_step;   /* the slowest call at WAITCNT 0x4317 (all of it without steps) */
    uint32_t steps;          /* the calls of that decode, one a frame */
};

#define ROM_REPORT_WORDS (sizeof(struct rom_report) / 4)

/* Every screen pixel starts as this, so untouched pixels can be told. */
static inline uint16_t screen_pattern(unsigned x, unsigned y)
{
    return (uint16_t)((x * 0x2F + y * 0x3A1 + (x * y & 0x55)) & 0x7FFF);
}

#endif
