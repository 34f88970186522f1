// The wavefront with 16 lanes per vector, built for AVX2.

#define LARGEUR 16
#define NOM efface_vague_avx2
#include "fondu_vague.inc"
