#pragma once

#include <allegro.h>

extern PALETTE pal;

// Fills pal with the fire ramp and installs it. Call after set_gfx_mode,
// which installs the library's default palette.
void palette();
