// 32 rows per band, built for AVX-512BW on x86 (plain vectors elsewhere).
#include "fondu.h"

#define LARGEUR 32
#define NOM efface_vague_32
#include "fondu_vague.inc"
