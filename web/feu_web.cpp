// The fire for the web page: the demo's frames on a page of its own, and
// the page turned into the canvas's pixels through the palette. The page's
// script calls these; the rest is the effect library's.
#include <cstdint>
#include <emscripten.h>

#include "effect/fondu.h"
#include "effect/simulation.h"

static unsigned char octets[600][800];
static unsigned char *lignes[600];
static uint32_t teintes[256];      // each colour as the canvas stores a pixel
static uint32_t pixels[600 * 800];  // the canvas's bytes: red, green, blue, alpha

extern "C" {

// The demo's start-up: seed, palette, black page, centre burst.
EMSCRIPTEN_KEEPALIVE void feu_demarre(unsigned graine)
{
    for (int i = 0; i < 600; i++)
        lignes[i] = octets[i];
    COULEUR couleurs[256];
    demarre(graine, lignes, couleurs);
    // WebAssembly is little-endian: red is the first byte in memory.
    for (int i = 0; i < 256; i++)
        teintes[i] = (uint32_t)huit_bits(couleurs[i].r) | (uint32_t)huit_bits(couleurs[i].g) << 8 |
                     (uint32_t)huit_bits(couleurs[i].b) << 16 | 0xff000000u;
}

// One frame; entree says whether Enter is down at its top.
EMSCRIPTEN_KEEPALIVE void feu_image(int entree)
{
    image(lignes, entree != 0);
}

// The page as 800x600 canvas pixels, where the returned address says.
EMSCRIPTEN_KEEPALIVE uint32_t *feu_pixels()
{
    for (int i = 0; i < 600; i++)
        for (int j = 0; j < 800; j++)
            pixels[i * 800 + j] = teintes[octets[i][j]];
    return pixels;
}

// The page's bytes, 800 a row: for the benchmarks, which set pages of their
// own.
EMSCRIPTEN_KEEPALIVE unsigned char *feu_page()
{
    return &octets[0][0];
}

// Which way the fade goes here, by name.
EMSCRIPTEN_KEEPALIVE const char *feu_chemin()
{
    return nom_chemin(chemin_choisi());
}

}
