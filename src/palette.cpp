#include "palette.h"

#include "hasard.h"

PALETTE pal;

// Black, then reds, then rising green, then full green with rising blue up
// to 255, the heat of a fresh particle. Red is noise, drawn once per entry.
void palette()
{
    pal[0].r = pal[0].g = pal[0].b = 0;
    for (int i = 1; i < 256; i++) {
        pal[i].r = hasard() % 64;
        if (i < 64) {
            pal[i].g = 0;
            pal[i].b = 0;
        } else if (i < 128) {
            pal[i].g = i - 64;
            pal[i].b = 0;
        } else {
            pal[i].g = 63;
            pal[i].b = (i - 128) / 2;
        }
    }
    set_palette(pal);
}
