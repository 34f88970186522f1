// The effect on Allegro bitmaps: the demo's forms of the effect's
// functions, by the same names, each handing the bitmap's rows to the
// effect. The effect itself knows nothing of the library.
#pragma once

#include <allegro.h>

#include "effect/fondu.h"
#include "effect/particules.h"
#include "effect/simulation.h"

void bouge_vecteurs(BITMAP *page);
void efface_progressif(BITMAP *page);
void efface_par(int chemin, BITMAP *page);  // the chemin must be disponible
void efface_progressif_simple(BITMAP *page);

// Also installs the palette. Returns a new 8-bit page that the caller
// destroys, or null when there is no memory for it.
BITMAP *demarre(unsigned graine);
void image(BITMAP *page, bool entree);
