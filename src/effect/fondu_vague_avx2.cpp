// The wavefront with 32 lanes per vector, built for AVX2.

#define LARGEUR 32
#define RANGS 64
#define NOM efface_vague_avx2
#define CHEMIN CHEMIN_AVX2
#include "fondu_vague.inc"
