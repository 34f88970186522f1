// The wavefront in plain vector code, 16 lanes per vector: builds and runs on
// any processor GCC or Clang targets (NEON on ARM64, SSE2 on x86-64).

#define LARGEUR 16
#define RANGS 64
#define VAGUE_PORTABLE
#define NOM efface_vague_portable
#define CHEMIN CHEMIN_PORTABLE
#include "fondu_vague.inc"
