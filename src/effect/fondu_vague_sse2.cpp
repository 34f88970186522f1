// The wavefront with 16 lanes per vector, built for SSE2 (the base of x86-64).

#define LARGEUR 16
#define RANGS 64
#define NOM efface_vague_sse2
#define CHEMIN CHEMIN_SSE2
#include "fondu_vague.inc"
