// The cooling: every interior pixel becomes the average of its four
// neighbours less 2, which turns dots into fading trails.
#pragma once

// Fades a page of at least 800x600, given by its rows of bytes, in place by
// one step. Rows 0 and 599 and columns 0 and 799 are read but never
// written; nothing outside 800x600 is touched. Uses the widest path built
// here that this processor runs.
void efface_progressif(unsigned char **lignes);

// The ways to do it, all giving the same bytes. SIMPLE is the plain
// top-to-bottom, left-to-right sweep: the definition the others are held to.
// The others are the wavefront in plain vectors, SSE2 and AVX2.
enum { CHEMIN_SIMPLE, CHEMIN_PORTABLE, CHEMIN_SSE2, CHEMIN_AVX2, NB_CHEMINS };

bool chemin_disponible(int chemin);  // built here, and this processor runs it
int chemin_choisi();                  // the one efface_progressif uses
const char *nom_chemin(int chemin);
void efface_par(int chemin, unsigned char **lignes);  // the chemin must be disponible

// How many passes each path has made in this process: which one the fade
// really takes shows nowhere else, since they all give the same bytes.
unsigned long passes(int chemin);

void efface_progressif_simple(unsigned char **lignes);
