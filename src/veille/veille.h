// The fire as a screensaver, whatever the window system: the demo's frames
// with bursts thrown on a schedule drawn from the seed, so that the fire
// never goes out, and the page shown scaled into a window of any size. The
// platforms (x11.cpp, windows.cpp) own the window, the pace and the end;
// each frame they call veille_image, then veille_dessine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "effect/couleurs.h"

// Pace and bursts when no one says otherwise: the display's usual rate,
// and a burst every three seconds or so.
const int VEILLE_DELAI = 16667;   // microseconds from one frame to the next
const int VEILLE_RAFALES = 20;    // bursts a minute

// The burst schedule: a generator of its own, so that the fire's draws are
// the demo's for the same Enter frames.
struct CALENDRIER {
    uint64_t etat;
    long long intervalle;  // frames between bursts, on average
    long long prochaine;   // the next frame at whose top Enter is down
};

// Gaps between bursts are drawn from intervalle/2 to 3*intervalle/2
// frames, never less than one.
void calendrier_demarre(CALENDRIER *c, unsigned graine, long long intervalle);
// Whether Enter is down at the top of frame k (counted from 1); called for
// k = 1, 2, 3... in order.
bool calendrier_entree(CALENDRIER *c, long long k);
// The mean gap in frames for a pace and a number of bursts a minute.
long long calendrier_intervalle(int delai, int rafales);
// The Enter frames among the first images, as feu-film's --enter reads
// them: "151,302,460". Empty if there is none.
std::string calendrier_liste(unsigned graine, long long intervalle, long long images);

// The page and its colours, and where the schedule stands.
struct VEILLE {
    unsigned char octets[600][800];
    unsigned char *lignes[600];
    COULEUR couleurs[256];
    CALENDRIER calendrier;
    long long images;  // frames drawn so far
};

// As the demo starts for this seed, the schedule with it.
void veille_demarre(VEILLE *v, unsigned graine, long long intervalle);
// The next frame.
void veille_image(VEILLE *v);

// Where the page goes in a window: the largest 4:3 box that fits, centred,
// the rest black.
struct CADRE {
    int x, y;            // its top-left corner in the window
    int largeur, hauteur;
};
CADRE veille_cadre(int largeur, int hauteur);

// The window's pixel for each of the 256 colours, given the masks of its
// visual (0xff0000, 0xff00, 0xff for 32-bit TrueColor and Windows' DIBs).
void veille_pixels(const COULEUR couleurs[256], uint32_t rouge, uint32_t vert, uint32_t bleu, uint32_t pixels[256]);

// The page scaled into the box's pixels, 16 or 32 bits each, pas bytes
// from one row to the next. Pixel (X, Y) of the box shows the page's
// pixel under its centre. colonnes: room for cadre.largeur ints, as the
// caller keeps it between frames. With changees, only the rows that show
// a page row marked there are drawn: the others keep what they hold.
void veille_dessine(const VEILLE *v, const uint32_t pixels[256], const CADRE &cadre, void *sortie, size_t pas,
                    int octets_par_pixel, int *colonnes, const bool *changees = nullptr);

// Which page rows differ from the copy, which then becomes the page,
// marked in changees, and the box rows that show the first to the last of
// them: [*y0, *y1). False when none changed. Most of a screensaver's page
// is the same black from one frame to the next: only what changed needs
// drawing and sending.
bool veille_bande(const VEILLE *v, const CADRE &cadre, unsigned char copie[600][800], bool changees[600], int *y0,
                  int *y1);

// The rows of a box that show page rows de to a, both in: [*y0, *y1).
void veille_rangees(const CADRE &cadre, int de, int a, int *y0, int *y1);
// The same, one pixel at a time: what the fast one is held to.
void veille_dessine_simple(const VEILLE *v, const uint32_t pixels[256], const CADRE &cadre, void *sortie,
                           size_t pas, int octets_par_pixel);

// A seed of its own for each saver started in the same second: one per
// monitor, told apart by its window (or its monitor) and its process.
unsigned veille_graine(unsigned temps, unsigned long lieu, unsigned processus);

// The deadline of the frame after one due at prevue, now maintenant:
// a period later, or, for a saver that fell behind (stopped, or on a slow
// machine), a period from now, without hurrying to catch up.
long long veille_echeance(long long prevue, long long maintenant, long long periode);
