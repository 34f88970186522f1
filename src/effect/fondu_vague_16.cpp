// 16 rows per band, built for AVX2 on x86 (plain vectors elsewhere).
#include "fondu.h"

#define LARGEUR 16
#define NOM efface_vague_16
#include "fondu_vague.inc"
