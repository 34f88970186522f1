// The page's own module with what the browser benchmark needs beside it:
// bench_fondu's pages (tests/effect/pages.h), set into the page's bytes,
// and one pass of the fade by any path. The script times the calls.
#include <cstring>
#include <emscripten.h>

#include "effect/fondu.h"
#include "effect/pages.h"

extern "C" unsigned char *feu_page();

static unsigned char modele[600][800];

extern "C" {

// Scene n of pages.h, in bench_fondu's order.
EMSCRIPTEN_KEEPALIVE void banc_scene(int n)
{
    unsigned char *lignes[600];
    lignes_de(&modele[0][0], lignes);
    scene(n, lignes);
}

// The scene into the page's bytes; not timed.
EMSCRIPTEN_KEEPALIVE void banc_restaure()
{
    memcpy(feu_page(), modele, sizeof modele);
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
