// The demo's frames without a window: the same start-up draws and the same
// loop body, so a seed gives the page the real program shows. The tests hold
// the window to it, and feu-film and the web page render with it.
#pragma once

#include "couleurs.h"

// Seeds, fills couleurs with the palette, clears the 800x600 page given by
// its rows and throws the centre burst, as the program does before its
// first frame.
void demarre(unsigned graine, unsigned char **lignes, COULEUR couleurs[256]);

// One frame on the page; entree says whether Enter is down.
void image(unsigned char **lignes, bool entree);

// The same on an 8-bit bitmap: the demo's forms, defined beside the effect
// (src/effet_allegro.cpp). This demarre also installs the palette, and
// returns a new page that the caller destroys, or null when there is no
// memory for it.
struct BITMAP;
BITMAP *demarre(unsigned graine);
void image(BITMAP *page, bool entree);
