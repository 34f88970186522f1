#include "fondu.h"

// In place, top to bottom and left to right: the pixel above and the one on
// the left already hold this pass's values. That order is part of the
// picture; a sweep from a copy of the page would give another one.
void efface_progressif_simple(BITMAP *page)
{
    unsigned char **p = page->line;
    for (int i = 1; i < 599; i++) {
        for (int j = 1; j < 799; j++) {
            int a = (p[i - 1][j] + p[i + 1][j] + p[i][j - 1] + p[i][j + 1]) / 4;
            p[i][j] = a > 1 ? a - 2 : 0;
        }
    }
}

bool vague_disponible(int largeur)
{
#if defined(__x86_64__) || defined(__i386__)
    // These also check that the system saves the wide registers.
    switch (largeur) {
    case 8:
        return __builtin_cpu_supports("sse2");
    case 16:
        return __builtin_cpu_supports("avx2");
    case 32:
        return __builtin_cpu_supports("avx512bw");
    }
    return false;
#else
    // Elsewhere the wider paths are built from plain vectors and run anywhere.
    return largeur == 8 || largeur == 16 || largeur == 32;
#endif
}

int vague_choisie()
{
#if defined(__x86_64__) || defined(__i386__)
    if (vague_disponible(32))
        return 32;
    if (vague_disponible(16))
        return 16;
#endif
    return 8;
}

void efface_progressif(BITMAP *page)
{
    static const int largeur = vague_choisie();
    switch (largeur) {
    case 32:
        efface_vague_32(page->line);
        break;
    case 16:
        efface_vague_16(page->line);
        break;
    default:
        efface_vague_8(page->line);
        break;
    }
}
