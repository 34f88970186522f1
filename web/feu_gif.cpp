// The web page's Save: feu-film in a module of its own, loaded on the first
// Save by the page's worker (sauve.js). It reads the very command line the
// page shows, with feu-film's own parser, and writes the GIF with feu-film's
// own writer (src/film/gif.cpp, over giflib built from Debian's source):
// the frames rendered and encoded one after another, the bytes handed to
// the worker as they come, a batch of frames at a time, so that nothing
// but the file's own bytes grows.
#include <cstring>
#include <emscripten.h>
#include <string>
#include <vector>

#include "effect/simulation.h"
#include "film/gif.h"
#include "film/ligne.h"
#include "film/tournage.h"

static unsigned char octets[600][800];
static unsigned char *lignes[600];
static std::string texte;                 // the command line, its words apart by NULs
static std::string faute;
static std::vector<unsigned char> sortie;  // the bytes not yet taken by the worker
static GIF_FILM film;
static LIGNE l;
static int faites;      // frames rendered so far
static long centiemes;  // as tourne keeps it

static int recoit(void *, const unsigned char *o, int n)
{
    sortie.insert(sortie.end(), o, o + n);
    return n;
}

extern "C" {

// As in feu_web.cpp: nothing to end, nothing imported for it.
void _Exit(int)
{
    __builtin_trap();
}

// Room for the command line: n bytes of UTF-8, its words apart by NULs,
// the first being "feu-film".
EMSCRIPTEN_KEEPALIVE char *feu_gif_texte(int n)
{
    texte.assign(n, '\0');
    return &texte[0];
}

// Reads it as feu-film does and starts the file. Returns the frames to
// render, or minus the length of the line at feu_gif_faute.
EMSCRIPTEN_KEEPALIVE int feu_gif_debut()
{
    std::vector<char *> argv;
    for (size_t i = 0; i < texte.size(); i += strlen(&texte[i]) + 1)
        argv.push_back(&texte[i]);
    argv.push_back(nullptr);
    l = LIGNE{};
    faute.clear();
    if (lit_ligne((int)argv.size() - 1, argv.data(), &l, &faute) != RENDU) {
        if (faute.empty())
            faute = "not a command line that renders";
        return -(int)faute.size();
    }
    for (int i = 0; i < 600; i++)
        lignes[i] = octets[i];
    COULEUR couleurs[256];
    demarre((unsigned)l.graine, lignes, couleurs);
    sortie.clear();
    faites = 0;
    centiemes = 0;
    if (!gif_ouvre_vers(&film, recoit, nullptr, couleurs, l.echelle)) {
        faute = gif_erreur(&film);
        gif_ferme(&film);
        return -(int)faute.size();
    }
    return l.images;
}

// Renders up to frame jusqua, each GIF frame written as it is made:
// feu-film's loop, frame for frame. Returns the frames rendered so far, or
// minus the length of the line at feu_gif_faute.
EMSCRIPTEN_KEEPALIVE int feu_gif_suite(int jusqua)
{
    for (int k = faites + 1; k <= jusqua && k <= l.images; k++) {
        faites = k;
        if (!tourne(&film, l, lignes, k, &centiemes)) {
            faute = gif_erreur(&film);
            return -(int)faute.size();
        }
    }
    return faites;
}

// Ends the file. 0, or minus the length of the line at feu_gif_faute.
EMSCRIPTEN_KEEPALIVE int feu_gif_fin()
{
    if (!gif_ferme(&film)) {
        faute = gif_erreur(&film);
        return -(int)faute.size();
    }
    return 0;
}

// The bytes written since the worker last took them, and their count; the
// worker copies them, then calls feu_gif_pris.
EMSCRIPTEN_KEEPALIVE const unsigned char *feu_gif_octets()
{
    return sortie.data();
}

EMSCRIPTEN_KEEPALIVE int feu_gif_taille()
{
    return (int)sortie.size();
}

EMSCRIPTEN_KEEPALIVE void feu_gif_pris()
{
    sortie.clear();
}

EMSCRIPTEN_KEEPALIVE const char *feu_gif_faute()
{
    return faute.data();
}

}
