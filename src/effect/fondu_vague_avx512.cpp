// The wavefront with 32 lanes per vector, built for AVX-512BW.

#define LARGEUR 32
#define NOM efface_vague_avx512
#include "fondu_vague.inc"
