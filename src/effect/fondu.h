// The cooling: every interior pixel becomes the average of its four
// neighbours less 2, which turns dots into fading trails.
#pragma once

// Fades a page of at least 800x600, given by its rows of bytes, in place by
// one step. Rows 0 and 599 and columns 0 and 799 are read but never
// written; nothing outside 800x600 is touched. Uses the widest path built
// here that this processor runs.
void efface_progressif(unsigned char **lignes);

// The ways to do it, all giving the same bytes, one row each from the
// plain sweep to the widest: X(CONSTANTE, nom, fonction, ici) gives
// CHEMIN_CONSTANTE, the path's name, the function of one pass and whether
// this processor runs it. A path this build does not compile has no row.
// The enum, the dispatch, the names, the checker and the benchmark all read
// these rows: a new path is a row here, its source in the build, which
// counts its passes as its own, and for a new instruction set the checker's
// own question.
//
// SIMPLE is the plain top-to-bottom, left-to-right sweep: the definition
// the others are held to. The others are the wavefront in plain vectors,
// SSE2 and AVX2. The x86 questions also check that the system saves the
// wide registers.
#if defined(__x86_64__) || defined(__i386__)
#define FEU_CHEMINS_X86(X)                                            \
    X(SSE2, sse2, efface_vague_sse2, __builtin_cpu_supports("sse2")) \
    X(AVX2, avx2, efface_vague_avx2, __builtin_cpu_supports("avx2"))
#else
#define FEU_CHEMINS_X86(X)
#endif
#define FEU_CHEMINS(X)                                  \
    X(SIMPLE, simple, efface_progressif_simple, true)   \
    X(PORTABLE, portable, efface_vague_portable, true)  \
    FEU_CHEMINS_X86(X)

#define FEU_CHEMIN_ENUM(C, nom, fonction, ici) CHEMIN_##C,
enum { FEU_CHEMINS(FEU_CHEMIN_ENUM) NB_CHEMINS };
#undef FEU_CHEMIN_ENUM

bool chemin_disponible(int chemin);  // built here, and this processor runs it
int chemin_choisi();                  // the one efface_progressif uses
const char *nom_chemin(int chemin);
void efface_par(int chemin, unsigned char **lignes);  // the chemin must be disponible

// How many passes each path has made in this process: which one the fade
// really takes shows nowhere else, since they all give the same bytes.
// Each path's function counts its own pass, with its own path's number,
// so that the count tells which function ran, not which row was asked.
unsigned long passes(int chemin);
void compte_passe(int chemin);

void efface_progressif_simple(unsigned char **lignes);
