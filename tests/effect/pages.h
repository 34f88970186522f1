// The pages the fade is tried and timed on, on plain rows of bytes: the
// checker of the fade's paths, the other tests and the benchmarks (native
// and in the browser) all take them from here. Nothing of Allegro, so that
// it builds wherever the effect does.
#pragma once

#include <random>

// Row pointers into 800x600 bytes laid out row after row.
void lignes_de(unsigned char *octets, unsigned char **lignes);

// The checker's pages, chosen to reach the wavefront's corners: black bands
// it skips, heat on the borders, the last partial band, the real fire.
// The first seven are those the Windows checker has always reported.
enum {
    PAGE_NOIRE,
    PAGE_255,
    PAGE_HASARD,
    PAGE_POINTS,
    PAGE_PRES_DES_BORDS,
    PAGE_SIM60,
    PAGE_ENTREE,
    PAGE_POINT_PAR_LIGNE,
    PAGE_TACHES,
    PAGE_BORDS,
    PAGE_LIGNES,
    PAGE_COLONNES,
    PAGE_BAS,
    PAGE_TIERS,
    PAGE_EPARS,
    PAGE_SIM300,
    NB_PAGES
};
const char *nom_page(int page);

// Sets every byte of the 800x600 page given by its rows, and nothing
// outside it; g draws whatever the page has at random.
void remplit(int page, unsigned char **lignes, std::mt19937 &g);

// The real frames: the program's start from graine, then `images` frames
// with Enter held for the first `entree`.
void simulation(unsigned char **lignes, unsigned graine, int images, int entree);

// The benchmarks' pages, in their order: black, random bytes, then the real
// frames from one seed after 60, 300 and 1200 frames and with Enter held
// for 100. Their figures are only comparable while these stay the same.
enum { SCENE_NOIRE, SCENE_HASARD, SCENE_SIM60, SCENE_SIM300, SCENE_SIM1200, SCENE_ENTREE100, NB_SCENES };
const char *nom_scene(int scene);
void scene(int scene, unsigned char **lignes);
