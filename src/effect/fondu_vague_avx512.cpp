// The wavefront with 64 lanes per vector, built for AVX-512BW.

#define LARGEUR 64
#define RANGS 64
#define NOM efface_vague_avx512
#include "fondu_vague.inc"
