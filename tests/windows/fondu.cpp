// Every fade path of the Windows build against the plain sweep, byte for
// byte, run under Wine by the tests: the same pages as the Linux tests'
// main cases, three passes each. One line per path and page:
//   PATH: PAGE: N bytes differ
// then which path the shipped fade took. Exits 0 when no byte differs and
// the shipped fade took the widest path this processor runs.
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

#include "effect/fondu.h"
#include "effect/simulation.h"
#include "effet_allegro.h"

namespace {

void chaque(BITMAP *b, const std::function<int(int, int)> &f)
{
    for (int i = 0; i < 600; i++)
        for (int j = 0; j < 800; j++)
            b->line[i][j] = f(i, j);
}

void simulation(BITMAP *b, unsigned graine, int images, int entree)
{
    BITMAP *s = demarre(graine);
    for (int f = 0; f < images; f++)
        image(s, f < entree);
    blit(s, b, 0, 0, 0, 0, 800, 600);
    destroy_bitmap(s);
}

struct Sorte {
    const char *nom;
    std::function<void(BITMAP *, std::mt19937 &)> remplit;
};

const Sorte sortes[] = {
    {"black", [](BITMAP *b, std::mt19937 &) { chaque(b, [](int, int) { return 0; }); }},
    {"all 255", [](BITMAP *b, std::mt19937 &) { chaque(b, [](int, int) { return 255; }); }},
    {"random bytes", [](BITMAP *b, std::mt19937 &g) { chaque(b, [&](int, int) { return g() & 255; }); }},
    {"sparse dots", [](BITMAP *b, std::mt19937 &g) { chaque(b, [&](int, int) { return g() % 700 == 0 ? 255 : 0; }); }},
    {"heat next to the borders",
     [](BITMAP *b, std::mt19937 &g) {
         chaque(b, [&](int i, int j) { return (i < 3 || i > 596 || j < 3 || j > 796) ? 200 + int(g() % 56) : 0; });
     }},
    {"simulation, 60 frames", [](BITMAP *b, std::mt19937 &) { simulation(b, 3, 60, 0); }},
    {"simulation, Enter held 100 frames", [](BITMAP *b, std::mt19937 &) { simulation(b, 5, 100, 100); }},
};

int differents(BITMAP *a, BITMAP *b)
{
    int n = 0;
    for (int i = 0; i < 600; i++)
        for (int j = 0; j < 800; j++)
            n += a->line[i][j] != b->line[i][j];
    return n;
}

int plus_large_ici()
{
    if (__builtin_cpu_supports("avx2"))
        return CHEMIN_AVX2;
    if (__builtin_cpu_supports("sse2"))
        return CHEMIN_SSE2;
    return CHEMIN_PORTABLE;
}

}  // namespace

int main()
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 2;
    BITMAP *a = create_bitmap_ex(8, 800, 600), *b = create_bitmap_ex(8, 800, 600);
    int fautes = 0;
    for (int chemin = CHEMIN_SIMPLE + 1; chemin < NB_CHEMINS; chemin++) {
        if (!chemin_disponible(chemin)) {
            std::printf("%s: not run here\n", nom_chemin(chemin));
            continue;
        }
        for (const Sorte &s : sortes) {
            std::mt19937 g(chemin + 1);
            s.remplit(a, g);
            blit(a, b, 0, 0, 0, 0, 800, 600);
            int d = 0;
            for (int passe = 0; passe < 3; passe++) {
                efface_progressif_simple(a);
                efface_par(chemin, b);
                d += differents(a, b);
            }
            std::printf("%s: %s: %d bytes differ\n", nom_chemin(chemin), s.nom, d);
            fautes += d;
        }
    }
    // Only the count of passes tells which path the shipped fade takes.
    unsigned long avant = passes(plus_large_ici());
    efface_progressif(b);
    bool large = passes(plus_large_ici()) == avant + 1 && chemin_choisi() == plus_large_ici();
    std::printf("shipped fade: %s\n", nom_chemin(chemin_choisi()));
    destroy_bitmap(a);
    destroy_bitmap(b);
    return fautes == 0 && large ? 0 : 1;
}
