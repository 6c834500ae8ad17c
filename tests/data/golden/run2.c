#include <gba.h>
const u16 pic[]= {
0x8002,0x1F,0x7FFF
    };
