/* The little of the GBA's development header that the test ROM and the
 * generated array files use. */
#ifndef GBA_H
#define GBA_H

#include <stdint.h>

typedef uint16_t u16;
typedef uint32_t u32;

#define REG16(a) (*(volatile u16 *)(a))
#define REG_DISPCNT REG16(0x04000000)
#define REG_WAITCNT REG16(0x04000204)

#define MODE_3 0x0003
#define BG2_ON 0x0400

#define VRAM ((u16 *)0x06000000)
#define SCREEN_WIDTH 240
#define SCREEN_HEIGHT 160
#define VRAM_BG_BYTES 0x14000 /* what mode 3 may use, the screen and past it */

#endif
