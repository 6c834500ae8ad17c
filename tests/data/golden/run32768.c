#include <gba.h>
const u16 flat[]= {
0xFFFF,0x0,0x0
    };
