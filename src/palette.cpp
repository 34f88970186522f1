/*
 * Copies the fire's colours into Allegro's palette and installs it; pal keeps the last ones
 * installed.
 */
#include "palette.h"

PALETTE pal;

void palette()
{
    COULEUR couleurs[256];
    remplit_palette(couleurs);
    installe_palette(couleurs);
}

void installe_palette(const COULEUR couleurs[256])
{
    for (int i = 0; i < 256; i++) {
        pal[i].r = couleurs[i].r;
        pal[i].g = couleurs[i].g;
        pal[i].b = couleurs[i].b;
    }
    set_palette(pal);
}
