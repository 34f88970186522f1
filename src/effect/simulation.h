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
