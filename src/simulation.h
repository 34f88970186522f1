// The demo's frames without a window: the same start-up draws and the same
// loop body, so a seed gives the page the real program shows. The tests hold
// the window to it, and feu-film renders with it.
#pragma once

#include <allegro.h>

// Seeds, builds the palette, clears a new page and throws the centre burst,
// as the program does before its first frame. The caller destroys the page.
// Null when there is no memory for it.
BITMAP *demarre(unsigned graine);

// One frame on the page; entree says whether Enter is down.
void image(BITMAP *page, bool entree);
