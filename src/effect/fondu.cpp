#include "fondu.h"

// In place, top to bottom and left to right: the pixel above and the one on
// the left already hold this pass's values. That order is part of the
// picture; a sweep from a copy of the page would give another one.
void efface_progressif_simple(unsigned char **p)
{
    compte_passe(CHEMIN_SIMPLE);
    for (int i = 1; i < 599; i++) {
        for (int j = 1; j < 799; j++) {
            int a = (p[i - 1][j] + p[i + 1][j] + p[i][j - 1] + p[i][j + 1]) / 4;
            p[i][j] = a > 1 ? a - 2 : 0;
        }
    }
}

// Each path's pass; the wavefront's are in fondu_vague_*.cpp, one file
// per instruction set.
#define DECLARE(C, nom, fonction, ici) void fonction(unsigned char **lignes);
FEU_CHEMINS(DECLARE)
#undef DECLARE

bool chemin_disponible(int chemin)
{
    switch (chemin) {
#define CAS(C, nom, fonction, ici) \
    case CHEMIN_##C:               \
        return ici;
        FEU_CHEMINS(CAS)
#undef CAS
    }
    return false;
}

// WebAssembly without its vectors takes the portable wavefront too, lowered
// to plain operations: measured in Chromium it is still 3 to 9 times
// faster than the plain sweep on the fire's own pages, for it skips what is
// black; only on random bytes, which the fire never shows, is it slower.
int chemin_choisi()
{
    for (int c = NB_CHEMINS - 1; c > CHEMIN_PORTABLE; c--)
        if (chemin_disponible(c))
            return c;
    return CHEMIN_PORTABLE;
}

const char *nom_chemin(int chemin)
{
#define NOM_DE(C, nom, fonction, ici) #nom,
    static const char *const noms[NB_CHEMINS] = {FEU_CHEMINS(NOM_DE)};
#undef NOM_DE
    return chemin >= 0 && chemin < NB_CHEMINS ? noms[chemin] : "?";
}

static unsigned long compte[NB_CHEMINS];

unsigned long passes(int chemin)
{
    return chemin >= 0 && chemin < NB_CHEMINS ? compte[chemin] : 0;
}

void compte_passe(int chemin)
{
    compte[chemin]++;
}

// A switch, not a table of functions: the same code, instruction for
// instruction, as the one the fade's measures were taken with.
void efface_par(int chemin, unsigned char **lignes)
{
    switch (chemin) {
#define CAS(C, nom, fonction, ici) \
    case CHEMIN_##C:               \
        fonction(lignes);          \
        break;
        FEU_CHEMINS(CAS)
#undef CAS
    }
}

void efface_progressif(unsigned char **lignes)
{
    static const int chemin = chemin_choisi();
    efface_par(chemin, lignes);
}
