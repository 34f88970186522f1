#pragma once

#include <allegro.h>

#include "effect/couleurs.h"

extern PALETTE pal;

// Fills pal with the fire ramp and installs it. Call after set_gfx_mode,
// which installs the library's default palette.
void palette();

// Copies the colours into pal and installs it.
void installe_palette(const COULEUR couleurs[256]);
