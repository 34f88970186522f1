// Allegro with its SYSTEM_NONE driver: memory bitmaps and palettes without
// an X server, brought up once for the whole test program.
#pragma once

#include <allegro.h>

// A cleared 800x600 8-bit memory page, destroyed with its holder.
struct Page {
    BITMAP *b = create_bitmap_ex(8, 800, 600);
    Page() { clear_bitmap(b); }
    ~Page() { destroy_bitmap(b); }
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;
    unsigned char &operator()(int ligne, int colonne) { return b->line[ligne][colonne]; }
};
