// 8 rows per band, built for the base instruction set: SSE2 on x86-64, NEON on ARM64, plain code elsewhere.
#include "fondu.h"

#define LARGEUR 8
#define NOM efface_vague_8
#include "fondu_vague.inc"
