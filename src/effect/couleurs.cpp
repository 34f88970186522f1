/*
 * Computes the 256 colours, taking 255 draws from the shared generator that later draws follow.
 */
#include "couleurs.h"

#include "hasard.h"

void remplit_palette(COULEUR couleurs[256])
{
    couleurs[0].r = couleurs[0].g = couleurs[0].b = 0;
    for (int i = 1; i < 256; i++) {
        couleurs[i].r = hasard() % 64;
        if (i < 64) {
            couleurs[i].g = 0;
            couleurs[i].b = 0;
        } else if (i < 128) {
            couleurs[i].g = i - 64;
            couleurs[i].b = 0;
        } else {
            couleurs[i].g = 63;
            // Halved to fit 6 bits: entry 255 gives 63.
            couleurs[i].b = (i - 128) / 2;
        }
    }
}
