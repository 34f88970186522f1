// The fire for the web page: the address's settings read by feu-film's own
// parser, the demo's frames on a page of its own, and the page turned into
// the canvas's pixels through the palette. The page's script calls these;
// the rest is the effect library's.
#include <cstdint>
#include <emscripten.h>
#include <string>
#include <vector>

#include "effect/fondu.h"
#include "effect/reglages.h"
#include "effect/simulation.h"

static unsigned char octets[600][800];
static unsigned char *lignes[600];
static uint32_t teintes[256];      // each colour as the canvas stores a pixel
static uint32_t pixels[600 * 800];  // the canvas's bytes: red, green, blue, alpha

// The address's parameters, in the page's order: their values as the page
// wrote them here, and what feu-film's parser makes of them.
enum { SEED, FRAMES, ENTER, SPEED, PARAMETRES };
static std::string textes[PARAMETRES];
static bool donnes[PARAMETRES];
static std::string faute;
static long long graine, images, vitesse;
static std::vector<PLAGE> plages;

extern "C" {

// Where the library would end the process, the module has none to end, and
// must import nothing: a trap stops the call instead, and the page's script
// sees the error. Only memory running out could come here.
void _Exit(int)
{
    __builtin_trap();
}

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

// Room for parameter quel's value: n bytes of UTF-8, which the page writes.
EMSCRIPTEN_KEEPALIVE char *feu_texte(int quel, int n)
{
    donnes[quel] = true;
    textes[quel].assign(n, '\0');
    return &textes[quel][0];
}

// Reads the values given, in feu-film's words when wrong: the seed (else
// the clock's seconds), the frames (else no end), the Enter list against
// them, the speed. Returns the length of the line at feu_faute, or 0.
EMSCRIPTEN_KEEPALIVE int feu_reglages(double horloge)
{
    graine = (long long)horloge;
    images = 0;
    vitesse = 1;
    bool bon = (!donnes[SEED] || lit_nombre(GRAINE, "seed", textes[SEED], &graine, &faute)) &&
               (!donnes[FRAMES] || lit_nombre(IMAGES, "frames", textes[FRAMES], &images, &faute)) &&
               (!donnes[ENTER] || lit_frappes("enter", textes[ENTER], images, &plages, &faute)) &&
               (!donnes[SPEED] || lit_nombre(VITESSE, "speed", textes[SPEED], &vitesse, &faute));
    return bon ? 0 : (int)faute.size();
}

EMSCRIPTEN_KEEPALIVE const char *feu_faute()
{
    return faute.data();
}

// The seed cut to 32 bits, as the demo keeps its clock.
EMSCRIPTEN_KEEPALIVE unsigned feu_graine()
{
    return (unsigned)graine;
}

// The frames asked for, or 0 for no end.
EMSCRIPTEN_KEEPALIVE int feu_images()
{
    return (int)images;
}

// The most frames an address may ask for, and so the longest fire a link
// can replay.
EMSCRIPTEN_KEEPALIVE int feu_images_max()
{
    return (int)reglage_max(IMAGES);
}

// Frames per display refresh.
EMSCRIPTEN_KEEPALIVE int feu_vitesse()
{
    return (int)vitesse;
}

// Whether the address holds Enter down at the top of frame k.
EMSCRIPTEN_KEEPALIVE int feu_frappe(double k)
{
    return dans(plages, (long long)k);
}

// Which way the fade goes here, by name.
EMSCRIPTEN_KEEPALIVE const char *feu_chemin()
{
    return nom_chemin(chemin_choisi());
}

}
