// The demo's own place on the desktop: a window class of its own, which
// taskbars group by and the desktop entry names, and an icon drawn from the
// fire itself (scripts/illustrations/icones.sh makes it from a real frame).
#pragma once

#define BUREAU_NOM "feu"
#define BUREAU_CLASSE "Feu"

// Call before allegro_init, which makes the window with them.
void bureau_identite();
