// Allegro with its SYSTEM_NONE driver: memory bitmaps and palettes without
// an X server, brought up once for the whole test program.
#pragma once

#include <allegro.h>

// A cleared 800x600 8-bit memory page; the caller destroys it.
BITMAP *page_noire();
