/* Just enough of the platform header for generated arrays to compile. */
#ifndef GBA_H
#define GBA_H
typedef unsigned short u16;
#endif
