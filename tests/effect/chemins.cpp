// Every path of the fade against the plain sweep, byte for byte, on every
// page of pages.h laid out in memory in each way the fade must take, and
// proof from the count of passes that each call ran the path it named: they
// all give the same bytes, so nothing else tells. Each path's function
// counts its own pass, so a row of fondu.h naming another path's function
// shows as a pass of that path; and no two rows may name one function.
// Then which path the shipped fade takes. One source, built natively (the test `chemins`), for
// ARM64 under qemu (`chemins_arm64`) and for Windows under Wine
// (fondu-essai.exe, run by tests/demo/test_windows.cpp).
//
// Prints, for each path, one line per page, over every layout and pass:
//   PATH: PAGE: N bytes differ         the first seven pages
//   PATH also: PAGE: N bytes differ    the others
// (the Windows test counts the seven lines of each path), then
//   calls to PATH that counted one pass of it and of no other path: N of M
// or `PATH: not run here`; the same count for the plain sweep's own row; a
// line for any two rows that name one function; and last `shipped fade:
// PATH`. Exits 0 when no byte differs, every call counted right, every row
// has a function of its own, and the shipped fade takes the widest path
// this processor runs.
#include <cstdio>
#include <random>
#include <vector>

#include "effect/fondu.h"
#include "effect/pages.h"

#define DECLARE(C, nom, fonction, ici) void fonction(unsigned char **lignes);
FEU_CHEMINS(DECLARE)
#undef DECLARE

namespace {

const int PASSES = 4;

// How a page's rows lie in memory. The page is cut from a block of
// largeur x hauteur bytes at (haut, gauche); the rest of the block is
// noise or the byte `fond`, and must come out as it went in.
struct Disposition {
    const char *nom;
    int largeur, hauteur, haut, gauche;
    int fond;       // -1: noise
    bool eparses;   // each row a block of exactly 800 bytes of its own, in reverse order
    unsigned graine;
};

// A row past either end of its own block lands outside it, which the
// sanitizer build reports; nor may the fade assume the rows follow each
// other.
const Disposition dispositions[] = {
    {"one block", 800, 600, 0, 0, -1, false, 1},
    {"one block, second seed", 800, 600, 0, 0, -1, false, 2},
    {"rows of a larger block", 1031, 677, 0, 0, -1, false, 3},
    {"rows inside a block of 99s, offset", 900, 700, 51, 37, 99, false, 4},
    {"each row on its own, in reverse order", 800, 600, 0, 0, -1, true, 5},
};

struct Feuille {
    std::vector<unsigned char> bloc;
    std::vector<std::vector<unsigned char>> eparses;
    unsigned char *lignes[600];
};

void pointe(Feuille &f, const Disposition &d)
{
    for (int i = 0; i < 600; i++)
        f.lignes[i] = d.eparses ? f.eparses[599 - i].data() : &f.bloc[(d.haut + i) * d.largeur + d.gauche];
}

// Page `page` laid out as d says.
void prepare(Feuille &f, int page, const Disposition &d)
{
    std::mt19937 g(d.graine), bruit(d.graine + 1);
    if (d.eparses)
        f.eparses.assign(600, std::vector<unsigned char>(800));
    else
        f.bloc.resize(size_t(d.largeur) * d.hauteur);
    for (unsigned char &o : f.bloc)
        o = d.fond < 0 ? bruit() & 255 : d.fond;
    pointe(f, d);
    remplit(page, f.lignes, g);
}

long differents(const Feuille &a, const Feuille &b)
{
    long n = 0;
    for (size_t i = 0; i < a.bloc.size(); i++)
        n += a.bloc[i] != b.bloc[i];
    for (size_t i = 0; i < a.eparses.size(); i++)
        for (int j = 0; j < 800; j++)
            n += a.eparses[i][j] != b.eparses[i][j];
    return n;
}

// One pass of the path on b, after the plain sweep's on a. Returns
// whether the counts say it was this path's pass and no other's.
bool passe(int chemin, Feuille &a, Feuille &b)
{
    efface_progressif_simple(a.lignes);
    unsigned long avant[NB_CHEMINS];
    for (int c = 0; c < NB_CHEMINS; c++)
        avant[c] = passes(c);
    efface_par(chemin, b.lignes);
    bool juste = true;
    for (int c = 0; c < NB_CHEMINS; c++)
        juste &= passes(c) - avant[c] == (c == chemin ? 1u : 0u);
    return juste;
}

// Every page in every layout. Returns whether all is well.
bool essaie(int chemin)
{
    long appels = 0, justes = 0, total = 0;
    for (int page = 0; page < NB_PAGES; page++) {
        long ecarts = 0;
        for (const Disposition &d : dispositions) {
            Feuille a, b;
            prepare(a, page, d);
            b = a;
            pointe(b, d);
            for (int p = 1; p <= PASSES; p++) {
                appels++;
                justes += passe(chemin, a, b);
                long n = differents(a, b);
                if (n)
                    std::printf("  %s on %s, %s, pass %d: %ld bytes differ\n", nom_chemin(chemin), nom_page(page),
                                d.nom, p, n);
                ecarts += n;
            }
        }
        std::printf("%s%s: %s: %ld bytes differ\n", nom_chemin(chemin), page < PAGE_POINT_PAR_LIGNE ? "" : " also",
                    nom_page(page), ecarts);
        total += ecarts;
    }
    std::printf("calls to %s that counted one pass of it and of no other path: %ld of %ld\n", nom_chemin(chemin),
                justes, appels);
    return total == 0 && justes == appels;
}

// The plain sweep's own row: the reference is called by its name, so only
// the count tells that the row calls it too.
bool rang_simple()
{
    Feuille a, b;
    prepare(a, PAGE_HASARD, dispositions[0]);
    b = a;
    pointe(b, dispositions[0]);
    int justes = 0;
    for (int p = 1; p <= PASSES; p++)
        justes += passe(CHEMIN_SIMPLE, a, b);
    std::printf("calls to %s that counted one pass of it and of no other path: %d of %d\n",
                nom_chemin(CHEMIN_SIMPLE), justes, PASSES);
    return justes == PASSES && differents(a, b) == 0;
}

// Every row's function, by the rows themselves: a path this processor does
// not run cannot be called to count, but its row may still not name the
// function of another.
bool fonctions_propres()
{
#define FONCTION(C, nom, fonction, ici) fonction,
    void (*const fonctions[NB_CHEMINS])(unsigned char **) = {FEU_CHEMINS(FONCTION)};
#undef FONCTION
    bool bien = true;
    for (int c = 0; c < NB_CHEMINS; c++)
        for (int d = c + 1; d < NB_CHEMINS; d++)
            if (fonctions[c] == fonctions[d]) {
                std::printf("the rows %s and %s name one function\n", nom_chemin(c), nom_chemin(d));
                bien = false;
            }
    return bien;
}

// Told by the processor itself, not by the fade's own choice nor by the
// rows of fondu.h: a new path brings its question here too.
int plus_large_ici()
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        return CHEMIN_AVX2;
    if (__builtin_cpu_supports("sse2"))
        return CHEMIN_SSE2;
#endif
    return CHEMIN_PORTABLE;
}

// The fade must really run the widest path: the others give the same bytes
// up to 60 times slower, so only the count of passes tells.
bool livre_le_plus_large()
{
    int attendu = plus_large_ici();
    bool bien = chemin_choisi() == attendu;
#if defined(__x86_64__)
    bien &= chemin_disponible(CHEMIN_SSE2);  // part of x86-64 itself
#endif
    Feuille a, b;
    prepare(a, PAGE_HASARD, dispositions[0]);
    b = a;
    pointe(b, dispositions[0]);
    unsigned long avant[NB_CHEMINS];
    for (int c = 0; c < NB_CHEMINS; c++)
        avant[c] = passes(c);
    efface_progressif(a.lignes);
    efface_progressif(a.lignes);
    for (int c = 0; c < NB_CHEMINS; c++)
        bien &= passes(c) - avant[c] == (c == attendu ? 2u : 0u);
    if (chemin_disponible(attendu)) {
        efface_par(attendu, b.lignes);
        efface_par(attendu, b.lignes);
        bien &= differents(a, b) == 0;
    }
    if (!bien)
        std::printf("the shipped fade does not take the widest path this processor runs, %s, alone\n",
                    nom_chemin(attendu));
    std::printf("shipped fade: %s\n", nom_chemin(chemin_choisi()));
    return bien;
}

}  // namespace

int main()
{
    bool bien = fonctions_propres();
    bien &= rang_simple();
    for (int chemin = CHEMIN_SIMPLE + 1; chemin < NB_CHEMINS; chemin++) {
        if (!chemin_disponible(chemin)) {
            std::printf("%s: not run here\n", nom_chemin(chemin));
            continue;
        }
        bien &= essaie(chemin);
        std::fflush(stdout);
    }
    bien &= livre_le_plus_large();
    return bien ? 0 : 1;
}
