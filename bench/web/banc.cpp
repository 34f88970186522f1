// The page's own module with what the browser benchmark needs beside it:
// bench_fondu's pages, set into the page's bytes, and one pass of the fade
// by any path. The script times the calls.
#include <cstring>
#include <emscripten.h>
#include <random>

#include "effect/fondu.h"
#include "effect/simulation.h"

extern "C" unsigned char *feu_page();

static unsigned char scene[600][800];

static void lignes_de(unsigned char *octets, unsigned char **lignes)
{
    for (int i = 0; i < 600; i++)
        lignes[i] = octets + 800 * i;
}

extern "C" {

// bench_fondu's pages, in its order: black, random bytes, then the real
// frames from its seed after 60, 300 and 1200 frames and with Enter held
// for 100.
EMSCRIPTEN_KEEPALIVE void banc_scene(int n)
{
    memset(scene, 0, sizeof scene);
    if (n == 1) {
        std::mt19937 g(1);
        for (auto &ligne : scene)
            for (unsigned char &o : ligne)
                o = g() & 255;
    } else if (n >= 2) {
        const int images[] = {60, 300, 1200, 100};
        unsigned char *lignes[600];
        lignes_de(&scene[0][0], lignes);
        COULEUR couleurs[256];
        demarre(20261215, lignes, couleurs);
        for (int f = 0; f < images[n - 2]; f++)
            image(lignes, n == 5);
    }
}

// The scene into the page's bytes; not timed.
EMSCRIPTEN_KEEPALIVE void banc_restaure()
{
    memcpy(feu_page(), scene, sizeof scene);
}

EMSCRIPTEN_KEEPALIVE void banc_efface(int chemin)
{
    unsigned char *lignes[600];
    lignes_de(feu_page(), lignes);
    efface_par(chemin, lignes);
}

// A fingerprint of the page (FNV-1a), to show that both sides fade the
// same pages.
EMSCRIPTEN_KEEPALIVE unsigned banc_empreinte()
{
    const unsigned char *p = feu_page();
    unsigned h = 2166136261u;
    for (int i = 0; i < 800 * 600; i++)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

}
