/*
 * Runs the fire with bursts on a seeded schedule, and scales its 800x600 page into a 4:3 box of a
 * window's pixels. veille_demarre must come first: it sets the row pointers, the colours and the
 * schedule, which veille_image then advances frame by frame. Drawing takes its colours from the
 * table veille_pixels fills and its box from veille_cadre. veille_bande finds the rows worth
 * redrawing, and relies on the same source function as veille_dessine, so that both agree on which
 * box row shows which page row.
 */
#include "veille.h"

#include <algorithm>
#include <cstring>

#include "effect/simulation.h"

// splitmix64: small, with a good spread from consecutive seeds, the same
// on every platform.
static uint64_t suivant(uint64_t *etat)
{
    uint64_t z = (*etat += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

static long long ecart(CALENDRIER *c)
{
    // An intervalle of 150 gives gaps of 75 to 225 frames; for 1 both ends are 1, and every gap is
    // one frame.
    long long de = std::max(1LL, c->intervalle / 2), a = std::max(de, c->intervalle * 3 / 2);
    return de + (long long)(suivant(&c->etat) % (uint64_t)(a - de + 1));
}

void calendrier_demarre(CALENDRIER *c, unsigned graine, long long intervalle)
{
    // Another stream than the fire's, from the same seed.
    c->etat = (uint64_t)graine ^ 0x6665752d7665696cull;  // "feu-veil"
    c->intervalle = std::max(1LL, intervalle);
    c->prochaine = ecart(c);
}

bool calendrier_entree(CALENDRIER *c, long long k)
{
    if (k < c->prochaine)
        return false;
    // A number is drawn only when a burst falls, so the schedule depends on the seed and
    // intervalle, not on how often it is asked.
    c->prochaine = k + ecart(c);
    return true;
}

long long calendrier_intervalle(int delai, int rafales)
{
    // Frames a minute over bursts a minute, to the nearest frame.
    long long par_minute = 60000000LL * 2 / ((long long)delai * rafales);
    // par_minute is twice the quotient, so that adding 1 and halving rounds it: 16667 and 20 give
    // 359, then 180 frames. Neither argument may be 0.
    return std::max(1LL, (par_minute + 1) / 2);
}

std::string calendrier_liste(unsigned graine, long long intervalle, long long images)
{
    CALENDRIER c;
    calendrier_demarre(&c, graine, intervalle);
    std::string liste;
    // Goes straight from burst to burst: the frames between would draw nothing from the generator.
    for (long long k = c.prochaine; k <= images; k = c.prochaine) {
        calendrier_entree(&c, k);
        liste += (liste.empty() ? "" : ",") + std::to_string(k);
    }
    return liste;
}

void veille_demarre(VEILLE *v, unsigned graine, long long intervalle)
{
    // The row pointers lead into v itself, so a copied VEILLE would still point at the first one's
    // page.
    for (int i = 0; i < 600; i++)
        v->lignes[i] = v->octets[i];
    demarre(graine, v->lignes, v->couleurs);
    calendrier_demarre(&v->calendrier, graine, intervalle);
    v->images = 0;
}

void veille_image(VEILLE *v)
{
    // Counted before drawing, as the schedule numbers frames from 1.
    v->images++;
    image(v->lignes, calendrier_entree(&v->calendrier, v->images));
}

CADRE veille_cadre(int largeur, int hauteur)
{
    CADRE c;
    largeur = std::max(largeur, 0);
    hauteur = std::max(hauteur, 0);
    // Compares the shapes without dividing: 1920x1080 is wider than 4:3 (5760 against 4320), so
    // the box is 1440x1080 with x at 240.
    if ((long long)largeur * 3 >= (long long)hauteur * 4) {
        c.hauteur = hauteur;
        c.largeur = (int)((long long)hauteur * 4 / 3);
    } else {
        c.largeur = largeur;
        c.hauteur = (int)((long long)largeur * 3 / 4);
    }
    c.x = (largeur - c.largeur) / 2;
    c.y = (hauteur - c.hauteur) / 2;
    return c;
}

// A mask's component: the 8-bit value cut to the mask's bits, or widened
// to them with its top bits repeated below (a 10-bit screen's white is all
// ones, as 8-bit white is).
static uint32_t place(int valeur, uint32_t masque)
{
    // __builtin_ctz is undefined for 0.
    if (!masque)
        return 0;
    int decalage = __builtin_ctz(masque);
    int bits = __builtin_popcount(masque >> decalage);
    uint32_t v = (uint32_t)valeur;
    // With mask 0xf800, 255 is cut to 31 and lands as 0xf800; with 10 bits, 0x80 widens to 0x202.
    if (bits < 8)
        v >>= 8 - bits;
    else
        for (int n = 8; n < bits; n += 8)
            v = v << std::min(8, bits - n) | v >> (8 - std::min(8, bits - n));
    return (v << decalage) & masque;
}

void veille_pixels(const COULEUR couleurs[256], uint32_t rouge, uint32_t vert, uint32_t bleu, uint32_t pixels[256])
{
    for (int i = 0; i < 256; i++)
        pixels[i] = place(huit_bits(couleurs[i].r), rouge) | place(huit_bits(couleurs[i].g), vert) |
                    place(huit_bits(couleurs[i].b), bleu);
}

// The page's column or row under the centre of pixel n of taille.
static int source(int n, int taille, int page)
{
    // (n + 1/2) * page / taille in whole numbers, below page for n under taille. Doubling 800 to
    // 1600, pixels 0 and 1 show column 0, and pixel 2 shows column 1.
    return (int)(((2LL * n + 1) * page) / (2LL * taille));
}

template <class P>
static void rangees(const VEILLE *v, const uint32_t pixels[256], const CADRE &cadre, unsigned char *sortie,
                    size_t pas, int *colonnes, const bool *changees)
{
    for (int x = 0; x < cadre.largeur; x++)
        colonnes[x] = source(x, cadre.largeur, 800);
    int avant = -1;
    for (int y = 0; y < cadre.hauteur; y++) {
        P *rangee = (P *)(sortie + y * pas);
        int i = source(y, cadre.hauteur, 600);
        if (changees && !changees[i])
            continue;
        // Box rows showing the same page row follow each other and pass the changees test
        // together, so the row above was drawn in this call.
        if (i == avant) {
            // Enlarged: the rows that show the same page row are the same.
            memcpy(rangee, sortie + (y - 1) * pas, cadre.largeur * sizeof(P));
            continue;
        }
        avant = i;
        const unsigned char *ligne = v->lignes[i];
        for (int x = 0; x < cadre.largeur; x++)
            rangee[x] = (P)pixels[ligne[colonnes[x]]];
    }
}

void veille_dessine(const VEILLE *v, const uint32_t pixels[256], const CADRE &cadre, void *sortie, size_t pas,
                    int octets_par_pixel, int *colonnes, const bool *changees)
{
    // A size other than 2 is drawn as 4 bytes a pixel.
    if (octets_par_pixel == 2)
        rangees<uint16_t>(v, pixels, cadre, (unsigned char *)sortie, pas, colonnes, changees);
    else
        rangees<uint32_t>(v, pixels, cadre, (unsigned char *)sortie, pas, colonnes, changees);
}

bool veille_bande(const VEILLE *v, const CADRE &cadre, unsigned char copie[600][800], bool changees[600], int *y0,
                  int *y1)
{
    int de = -1, a = -1;
    for (int i = 0; i < 600; i++) {
        // copie must hold the page as last drawn: a row that matches it is left out of the
        // drawing.
        changees[i] = memcmp(copie[i], v->octets[i], 800) != 0;
        if (changees[i]) {
            memcpy(copie[i], v->octets[i], 800);
            de = de < 0 ? i : de;
            a = i;
        }
    }
    if (de < 0) {
        *y0 = *y1 = 0;
        return false;
    }
    // The band also spans unchanged rows between de and a; changees tells them apart. In a shrunk
    // box it can be empty although true is returned, when no box row shows a changed one.
    veille_rangees(cadre, de, a, y0, y1);
    return true;
}

// In a box 300 rows high, row y shows page row 2y + 1: page row 3 alone gives [1, 2), and page row
// 0 alone gives the empty [0, 0).
void veille_rangees(const CADRE &cadre, int de, int a, int *y0, int *y1)
{
    // Box rows show page rows in increasing order.
    int y = 0;
    while (y < cadre.hauteur && source(y, cadre.hauteur, 600) < de)
        y++;
    *y0 = y;
    while (y < cadre.hauteur && source(y, cadre.hauteur, 600) <= a)
        y++;
    *y1 = y;
}
// Works each position out in floating point, without source or the column table, and writes
// through memcpy, so sortie needs no alignment.
void veille_dessine_simple(const VEILLE *v, const uint32_t pixels[256], const CADRE &cadre, void *sortie,
                           size_t pas, int octets_par_pixel)
{
    for (int y = 0; y < cadre.hauteur; y++)
        for (int x = 0; x < cadre.largeur; x++) {
            // Pixel centres at (x + 1/2, y + 1/2), over the page's 800x600.
            double cx = (x + 0.5) * 800 / cadre.largeur, cy = (y + 0.5) * 600 / cadre.hauteur;
            uint32_t p = pixels[v->octets[(int)cy][(int)cx]];
            unsigned char *o = (unsigned char *)sortie + y * pas + x * octets_par_pixel;
            if (octets_par_pixel == 2) {
                uint16_t q = (uint16_t)p;
                memcpy(o, &q, 2);
            } else {
                memcpy(o, &p, 4);
            }
        }
}

unsigned veille_graine(unsigned temps, unsigned long lieu, unsigned processus)
{
    // The product is cut to 32 bits, the same whether unsigned long has 32 or 64; the shift puts
    // the process's low bits in the upper half, where the time changes slowly.
    return temps ^ (unsigned)(lieu * 2654435761u) ^ (processus << 16);
}

long long veille_echeance(long long prevue, long long maintenant, long long periode)
{
    long long suivante = prevue + periode;
    // With a period of 10 and a frame due at 100, 115 still gives 110, keeping the beat, but 125
    // gives 135.
    return suivante + periode < maintenant ? maintenant + periode : suivante;
}
