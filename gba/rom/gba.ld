/* SPDX-License-Identifier: Zlib */
/* A ROM's memory: code and constants in the cartridge, the decoder and
 * variables in internal work RAM, a test ROM's report first there. */
OUTPUT_FORMAT("elf32-littlearm")
OUTPUT_ARCH(arm)
ENTRY(_start)

MEMORY {
  rom   (rx)  : ORIGIN = 0x08000000, LENGTH = 32M
  ewram (rwx) : ORIGIN = 0x02000000, LENGTH = 256K
  iwram (rwx) : ORIGIN = 0x03000000, LENGTH = 31K   /* the top 1K is the stacks' */
}

SECTIONS {
  .text : {
    KEEP(*(.crt0))
    *(.text .text.* .glue_7 .glue_7t .vfp11_veneer .v4_bx)
    *(.rodata .rodata.*)
    . = ALIGN(4);
  } > rom
  .ARM.exidx : { *(.ARM.exidx*) } > rom

  .report (NOLOAD) : { KEEP(*(.report)) } > iwram

  .iwram : ALIGN(4) {
    __iwram_start = .;
    *(.iwram .iwram.*)
    . = ALIGN(4);
    __iwram_end = .;
  } > iwram AT > rom
  __iwram_lma = LOADADDR(.iwram);

  .data : ALIGN(4) {
    __data_start = .;
    *(.data .data.*)
    . = ALIGN(4);
    __data_end = .;
  } > iwram AT > rom
  __data_lma = LOADADDR(.data);

  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  } > iwram

  .ewram : ALIGN(4) {
    __ewram_start = .;
    *(.ewram .ewram.*)
    . = ALIGN(4);
    __ewram_end = .;
  } > ewram AT > rom
  __ewram_lma = LOADADDR(.ewram);
  __rom_end = __ewram_lma + SIZEOF(.ewram);  /* the image's last byte + 1: what follows is free */

  /DISCARD/ : { *(.comment) *(.note*) }
}
