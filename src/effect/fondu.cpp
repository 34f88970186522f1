#include "fondu.h"

// In place, top to bottom and left to right: the pixel above and the one on
// the left already hold this pass's values. That order is part of the
// picture; a sweep from a copy of the page would give another one.
void efface_progressif_simple(unsigned char **p)
{
    for (int i = 1; i < 599; i++) {
        for (int j = 1; j < 799; j++) {
            int a = (p[i - 1][j] + p[i + 1][j] + p[i][j - 1] + p[i][j + 1]) / 4;
            p[i][j] = a > 1 ? a - 2 : 0;
        }
    }
}

// The wavefront, one file per instruction set (fondu_vague_*.cpp).
void efface_vague_portable(unsigned char **lignes);
#if defined(__x86_64__) || defined(__i386__)
#define FEU_X86 1
void efface_vague_sse2(unsigned char **lignes);
void efface_vague_avx2(unsigned char **lignes);
#endif

bool chemin_disponible(int chemin)
{
    switch (chemin) {
    case CHEMIN_SIMPLE:
    case CHEMIN_PORTABLE:
        return true;
#ifdef FEU_X86
    // These also check that the system saves the wide registers.
    case CHEMIN_SSE2:
        return __builtin_cpu_supports("sse2");
    case CHEMIN_AVX2:
        return __builtin_cpu_supports("avx2");
#endif
    }
    return false;
}

// WebAssembly without its vectors takes the portable wavefront too, lowered
// to plain operations: measured in Chromium it is still 3 to 9 times
// faster than the plain sweep on the fire's own pages, for it skips what is
// black; only on random bytes, which the fire never shows, is it slower.
int chemin_choisi()
{
    for (int c = CHEMIN_AVX2; c > CHEMIN_PORTABLE; c--)
        if (chemin_disponible(c))
            return c;
    return CHEMIN_PORTABLE;
}

const char *nom_chemin(int chemin)
{
    switch (chemin) {
    case CHEMIN_SIMPLE:
        return "simple";
    case CHEMIN_PORTABLE:
        return "portable";
    case CHEMIN_SSE2:
        return "sse2";
    case CHEMIN_AVX2:
        return "avx2";
    }
    return "?";
}

static unsigned long compte[NB_CHEMINS];

unsigned long passes(int chemin)
{
    return chemin >= 0 && chemin < NB_CHEMINS ? compte[chemin] : 0;
}

void efface_par(int chemin, unsigned char **lignes)
{
    compte[chemin]++;
    switch (chemin) {
    case CHEMIN_SIMPLE:
        efface_progressif_simple(lignes);
        break;
    case CHEMIN_PORTABLE:
        efface_vague_portable(lignes);
        break;
#ifdef FEU_X86
    case CHEMIN_SSE2:
        efface_vague_sse2(lignes);
        break;
    case CHEMIN_AVX2:
        efface_vague_avx2(lignes);
        break;
#endif
    }
}

void efface_progressif(unsigned char **lignes)
{
    static const int chemin = chemin_choisi();
    efface_par(chemin, lignes);
}
