# What devkitARM's gba_rules gives the project's makefile, from Debian's
# gcc-arm-none-eabi and newlib: its compilers, pattern rules with -MMD
# dependency files and assembly through the preprocessor, and for the link
# pixpack's start-up code and linker script where devkitARM's -specs=gba.specs
# would be. STANDIN_LIBS is a folder of empty stand-ins for the libraries a
# game names but calls nothing of (libtonc's, and libstdc++ for C++).
CC      := arm-none-eabi-gcc
CXX     := arm-none-eabi-g++
OBJCOPY := arm-none-eabi-objcopy
START   := -nostartfiles -T $(PIXPACK_GBA)/rom/gba.ld $(PIXPACK_GBA)/rom/crt0.s

%.o: %.c
	$(CC) -MMD -MP -MF $(DEPSDIR)/$*.d $(CFLAGS) -c $< -o $@

%.o: %.cpp
	$(CXX) -MMD -MP -MF $(DEPSDIR)/$*.d $(CXXFLAGS) -c $< -o $@

%.o: %.s
	$(CC) -MMD -MP -MF $(DEPSDIR)/$*.d -x assembler-with-cpp $(ASFLAGS) -c $< -o $@

%.elf:
	$(LD) $(LDFLAGS) $(START) $(OFILES) $(LIBPATHS) -L$(STANDIN_LIBS) $(LIBS) -o $@

%.gba: %.elf
	$(OBJCOPY) -O binary $< $@
