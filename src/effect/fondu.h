// The cooling: every interior pixel becomes the average of its four
// neighbours less 2, which turns dots into fading trails.
#pragma once

#include <allegro.h>

// Fades an 8-bit bitmap of at least 800x600, reached through its row
// pointers, in place by one step. Rows 0 and 599 and columns 0 and 799 are
// read but never written; nothing outside 800x600 is touched. Uses the
// widest wavefront the processor runs.
void efface_progressif(BITMAP *page);

// The same fade as a plain top-to-bottom, left-to-right sweep: the
// definition that every faster path is held to.
void efface_progressif_simple(BITMAP *page);

// The wavefront paths, with 8, 16 or 32 rows per band (SSE2/NEON, AVX2,
// AVX-512BW). A path may only be called when vague_disponible says so.
void efface_vague_8(unsigned char **lignes);
void efface_vague_16(unsigned char **lignes);
void efface_vague_32(unsigned char **lignes);
bool vague_disponible(int largeur);
int vague_choisie();  // the width efface_progressif uses here
