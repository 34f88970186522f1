/*
 * Fills 800 x 600 pages of heat that come out the same on each run, from flat and random patterns
 * to frames of the effect itself. Pages are written through row pointers, so the rows may lie
 * anywhere in memory. remplit draws from the caller's generator, whose state decides the random
 * pages, while scene brings its own fixed seeds.
 */
#include "pages.h"

#include <cstdlib>
#include <cstring>

#include "effect/simulation.h"

// The rows point into octets, which must hold 480000 bytes and outlive them.
void lignes_de(unsigned char *octets, unsigned char **lignes)
{
    for (int i = 0; i < 600; i++)
        lignes[i] = octets + 800 * i;
}

namespace {

// Calls f row by row, left to right. Where f draws from a generator, this order is part of the
// page: swapping the loops would change its bytes.
template <typename F>
void chaque(unsigned char **p, F f)
{
    for (int i = 0; i < 600; i++)
        for (int j = 0; j < 800; j++)
            p[i][j] = f(i, j);
}

void disque(unsigned char **p, int ci, int cj, int rayon, int chaleur)
{
    // Goes over the square around the disc and skips what is off the page: a centre at row 2 with
    // radius 5 starts at row -3. A later disc overwrites an earlier one, even with less heat.
    for (int i = ci - rayon; i <= ci + rayon; i++)
        for (int j = cj - rayon; j <= cj + rayon; j++)
            if (i >= 0 && i < 600 && j >= 0 && j < 800 &&
                (i - ci) * (i - ci) + (j - cj) * (j - cj) <= rayon * rayon)
                p[i][j] = chaleur;
}

// The frames take a while, longest under qemu: each is made once. Plain
// malloc, which the page's module has without importing anything.
void simulation_gardee(int page, unsigned char **p, unsigned graine, int images, int entree)
{
    // Kept by page number alone, so a page must come with the same seed, frames and Enter count at
    // each call. The copies last until the process ends.
    static unsigned char *gardees[NB_PAGES];
    unsigned char *&v = gardees[page];
    if (!v) {
        v = static_cast<unsigned char *>(malloc(800 * 600));
        if (!v) {
            // Without memory for a copy, the frames are run straight into the caller's page:
            // slower, with the same bytes.
            simulation(p, graine, images, entree);
            return;
        }
        unsigned char *l[600];
        lignes_de(v, l);
        simulation(l, graine, images, entree);
    }
    for (int i = 0; i < 600; i++)
        memcpy(p[i], v + 800 * i, 800);
}

}  // namespace

const char *nom_page(int page)
{
    switch (page) {
    case PAGE_NOIRE: return "black";
    case PAGE_255: return "all 255";
    case PAGE_HASARD: return "random bytes";
    case PAGE_POINTS: return "sparse dots";
    case PAGE_PRES_DES_BORDS: return "heat next to the borders";
    case PAGE_SIM60: return "simulation, 60 frames";
    case PAGE_ENTREE: return "simulation, Enter held 100 frames";
    case PAGE_POINT_PAR_LIGNE: return "one dot per row, anywhere";
    case PAGE_TACHES: return "dense blobs";
    case PAGE_BORDS: return "heat only on the borders";
    case PAGE_LIGNES: return "lit rows between black ones";
    case PAGE_COLONNES: return "lit columns between black ones";
    case PAGE_BAS: return "only the last rows";
    case PAGE_TIERS: return "one in three lit";
    case PAGE_EPARS: return "scattered";
    case PAGE_SIM300: return "simulation, 300 frames";
    }
    return "?";
}

// Where one expression draws twice, the draws are put in the order GCC
// made them when these pages were first written, so they stay the same.
void remplit(int page, unsigned char **p, std::mt19937 &g)
{
    switch (page) {
    case PAGE_NOIRE:
        chaque(p, [](int, int) { return 0; });
        break;
    case PAGE_255:
        chaque(p, [](int, int) { return 255; });
        break;
    case PAGE_HASARD:
        chaque(p, [&](int, int) { return g() & 255; });
        break;
    case PAGE_POINTS:
        chaque(p, [&](int, int) { return g() % 700 == 0 ? 255 : 0; });
        break;
    case PAGE_PRES_DES_BORDS:
        // Lights rows 0 to 2 and 597 to 599, and the same depth of columns, with heat from 200 to
        // 255.
        chaque(p, [&](int i, int j) { return (i < 3 || i > 596 || j < 3 || j > 796) ? 200 + int(g() % 56) : 0; });
        break;
    case PAGE_SIM60:
        simulation_gardee(page, p, 3, 60, 0);
        break;
    case PAGE_ENTREE:
        simulation_gardee(page, p, 5, 100, 100);
        break;
    case PAGE_POINT_PAR_LIGNE:
        chaque(p, [](int, int) { return 0; });
        for (int i = 0; i < 600; i++) {
            int chaleur = 128 + g() % 128;
            p[i][g() % 800] = chaleur;
        }
        break;
    case PAGE_TACHES:
        chaque(p, [](int, int) { return 0; });
        for (int n = 0; n < 40; n++) {
            // Declarators are evaluated left to right, which fixes the draws: heat 100 to 255,
            // radius 5 to 44, column, row.
            int chaleur = 100 + g() % 156, rayon = 5 + g() % 40, cj = g() % 800, ci = g() % 600;
            disque(p, ci, cj, rayon, chaleur);
        }
        break;
    case PAGE_BORDS:
        // Draws only for border cells, 2796 times in all, since the other branch leaves the
        // generator alone.
        chaque(p, [&](int i, int j) { return (i == 0 || i == 599 || j == 0 || j == 799) ? int(g() & 255) : 0; });
        break;
    case PAGE_LIGNES:
        // Pairs of rows: 0 and 1, 37 and 38, up to 592 and 593.
        chaque(p, [&](int i, int) { return i % 37 < 2 ? int(g() & 255) : 0; });
        break;
    case PAGE_COLONNES:
        chaque(p, [&](int, int j) { return j % 71 == 0 ? int(g() & 255) : 0; });
        break;
    case PAGE_BAS:
        chaque(p, [&](int i, int) { return i >= 590 ? int(g() & 255) : 0; });
        break;
    case PAGE_TIERS:
        chaque(p, [&](int, int) {
            // One draw serves twice: its remainder picks the cell, bits 8 to 15 give the heat,
            // which may still be 0.
            unsigned r = g();
            return r % 3 ? 0 : (r >> 8) & 255;
        });
        break;
    case PAGE_EPARS:
        chaque(p, [&](int, int) {
            unsigned r = g();
            return r % 40 ? 0 : r >> 24;
        });
        break;
    case PAGE_SIM300:
        simulation_gardee(page, p, 4, 300, 0);
        break;
    }
}

void simulation(unsigned char **lignes, unsigned graine, int images, int entree)
{
    COULEUR couleurs[256];
    demarre(graine, lignes, couleurs);
    // Enter is down for the first entree frames: 0 means never, and a count equal to images means
    // throughout.
    for (int f = 0; f < images; f++)
        image(lignes, f < entree);
}

const char *nom_scene(int scene)
{
    const char *noms[NB_SCENES] = {"black", "random", "sim60", "sim300", "sim1200", "enter100"};
    return scene >= 0 && scene < NB_SCENES ? noms[scene] : "?";
}

void scene(int scene, unsigned char **lignes)
{
    // 0 frames marks the scenes that remplit makes instead of the simulation. A scene out of range
    // leaves the page untouched.
    const int images[NB_SCENES] = {0, 0, 60, 300, 1200, 100};
    if (scene < 0 || scene >= NB_SCENES)
        return;
    if (images[scene] == 0) {
        // A new generator at each call, so the random scene does not depend on earlier ones.
        std::mt19937 g(1);
        remplit(scene == SCENE_NOIRE ? PAGE_NOIRE : PAGE_HASARD, lignes, g);
    } else {
        simulation(lignes, 20261215, images[scene], scene == SCENE_ENTREE100 ? images[scene] : 0);
    }
}
