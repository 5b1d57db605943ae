// What the TMS34010 tells its host's scanline renderer about the line being displayed.
#pragma once

#include <cstdint>
#include <functional>

#include "emu/screen.h"

struct tms34010_display_params {
    uint16_t vcount = 0;   // the line being displayed
    uint16_t veblnk = 0;   // vertical blank end / start (lines)
    uint16_t vsblnk = 0;
    uint16_t heblnk = 0;   // horizontal blank end / start, in pixels (register x pixels per clock)
    uint16_t hsblnk = 0;
    uint16_t rowaddr = 0;  // display memory row of this line
    uint16_t coladdr = 0;  // column within the row (in shift-register cells)
    uint16_t yoffset = 0;
    bool enabled = false;  // video output enabled
};

using tms34010_scanline_callback =
    std::function<void(screen_device&, bitmap_t<uint16_t>&, int32_t line, const tms34010_display_params&)>;
// Shift-register transfers: bit address of the video memory row, the 16-bit shift register.
using tms34010_shift_callback = std::function<void(uint32_t bit_address, uint16_t* shift_register)>;
