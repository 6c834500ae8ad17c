#pragma once
// Error diffusion from 8 to 5 bits a channel, so that a smooth gradient keeps
// its mean colour on the screen instead of falling into bands.

#include <cstddef>
#include <cstdint>
#include <span>

namespace pixpack {

// Dithers a picture in place: rows of width 32-bit pixels, stride pixels
// apart, whose three low bytes are the channels (in either order: each is
// treated alike) and whose top byte is kept. Each channel of a dithered pixel
// becomes c << 3, so that colour_word() keeps the chosen 5-bit c, chosen so
// that the colour the GBA shows (c << 3 | c >> 2), averaged over a small
// area, is the picture's own. Serpentine Floyd-Steinberg, in integers, so the
// same picture gives the same words everywhere.
//
// Pixels in an area of one colour (any that a 16 x 16 square of one colour
// covers, or one as wide or tall as the picture where it is smaller) are left
// as they are, so they keep the words and the runs they have without
// dithering: no error goes into such an area or through it.
void dither(std::span<std::uint32_t> pixels, std::size_t stride, int width, int height);

}  // namespace pixpack
