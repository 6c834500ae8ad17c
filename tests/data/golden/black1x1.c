#include <gba.h>
const u16 black[]= {
0x0
    };
