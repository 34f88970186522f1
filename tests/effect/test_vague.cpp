// Every wavefront path against the plain sweep, byte for byte, on pages
// chosen to reach its corners: black bands it skips, heat on the borders,
// the last partial band, bitmaps wider and taller than the page.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "allegro_sans_ecran.h"
#include "effect/fondu.h"
#include "effect/simulation.h"
#include "effet_allegro.h"

namespace {

typedef std::function<void(BITMAP *, std::mt19937 &)> Remplissage;

struct Sorte {
    const char *nom;
    Remplissage remplit;
};

void chaque(BITMAP *b, const std::function<int(int, int)> &f)
{
    for (int i = 0; i < 600; i++)
        for (int j = 0; j < 800; j++)
            b->line[i][j] = f(i, j);
}

void disque(BITMAP *b, int ci, int cj, int rayon, int chaleur)
{
    for (int i = ci - rayon; i <= ci + rayon; i++)
        for (int j = cj - rayon; j <= cj + rayon; j++)
            if (i >= 0 && i < 600 && j >= 0 && j < 800 &&
                (i - ci) * (i - ci) + (j - cj) * (j - cj) <= rayon * rayon)
                b->line[i][j] = chaleur;
}

void simulation(BITMAP *b, unsigned graine, int images, int entree)
{
    BITMAP *s = demarre(graine);
    for (int f = 0; f < images; f++)
        image(s, f < entree);
    blit(s, b, 0, 0, 0, 0, 800, 600);
    destroy_bitmap(s);
}

const Sorte sortes[] = {
    {"black", [](BITMAP *b, std::mt19937 &) { chaque(b, [](int, int) { return 0; }); }},
    {"all 255", [](BITMAP *b, std::mt19937 &) { chaque(b, [](int, int) { return 255; }); }},
    {"random bytes", [](BITMAP *b, std::mt19937 &g) { chaque(b, [&](int, int) { return g() & 255; }); }},
    {"sparse dots",
     [](BITMAP *b, std::mt19937 &g) { chaque(b, [&](int, int) { return g() % 700 == 0 ? 255 : 0; }); }},
    {"one dot per row, anywhere",
     [](BITMAP *b, std::mt19937 &g) {
         chaque(b, [](int, int) { return 0; });
         for (int i = 0; i < 600; i++)
             b->line[i][g() % 800] = 128 + g() % 128;
     }},
    {"dense blobs",
     [](BITMAP *b, std::mt19937 &g) {
         chaque(b, [](int, int) { return 0; });
         for (int n = 0; n < 40; n++)
             disque(b, g() % 600, g() % 800, 5 + g() % 40, 100 + g() % 156);
     }},
    {"heat only on the borders",
     [](BITMAP *b, std::mt19937 &g) {
         chaque(b, [&](int i, int j) {
             return (i == 0 || i == 599 || j == 0 || j == 799) ? int(g() & 255) : 0;
         });
     }},
    {"heat next to the borders",
     [](BITMAP *b, std::mt19937 &g) {
         chaque(b, [&](int i, int j) {
             return (i < 3 || i > 596 || j < 3 || j > 796) ? 200 + int(g() % 56) : 0;
         });
     }},
    {"lit rows between black ones",
     [](BITMAP *b, std::mt19937 &g) {
         chaque(b, [&](int i, int) { return i % 37 < 2 ? int(g() & 255) : 0; });
     }},
    {"lit columns between black ones",
     [](BITMAP *b, std::mt19937 &g) {
         chaque(b, [&](int, int j) { return j % 71 == 0 ? int(g() & 255) : 0; });
     }},
    {"only the last rows", [](BITMAP *b, std::mt19937 &g) { chaque(b, [&](int i, int) { return i >= 590 ? int(g() & 255) : 0; }); }},
    {"simulation, 60 frames", [](BITMAP *b, std::mt19937 &) { simulation(b, 3, 60, 0); }},
    {"simulation, 300 frames", [](BITMAP *b, std::mt19937 &) { simulation(b, 4, 300, 0); }},
    {"simulation, Enter held 100 frames", [](BITMAP *b, std::mt19937 &) { simulation(b, 5, 100, 100); }},
};

std::vector<unsigned char> octets(BITMAP *b)
{
    std::vector<unsigned char> v;
    for (int i = 0; i < b->h; i++)
        v.insert(v.end(), b->line[i], b->line[i] + b->w);
    return v;
}

// Fills the 800x600 corner of `a` and `b` alike (and anything beyond it with
// the same noise), then fades `a` with the plain sweep and `b` with the path.
void compare(int chemin, BITMAP *a, BITMAP *b, unsigned graine)
{
    for (const Sorte &s : sortes) {
        SCOPED_TRACE(s.nom);
        std::mt19937 g(graine), bruit(graine + 1);
        for (int i = 0; i < a->h; i++)
            for (int j = 0; j < a->w; j++)
                a->line[i][j] = bruit() & 255;
        s.remplit(a, g);
        blit(a, b, 0, 0, 0, 0, a->w, a->h);
        for (int passe = 1; passe <= 3; passe++) {
            efface_progressif_simple(a);
            efface_par(chemin, b);
            ASSERT_EQ(octets(a), octets(b)) << "pass " << passe;
        }
    }
}

class Vague : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (!chemin_disponible(GetParam()))
            GTEST_SKIP() << nom_chemin(GetParam()) << " is not built here or this processor cannot run it";
    }
};

TEST_P(Vague, SameBytesAsThePlainSweep)
{
    Page a, b;
    compare(GetParam(), a.b, b.b, 1);
    compare(GetParam(), a.b, b.b, 2);
}

// A bitmap larger than the page: only its 800x600 corner is faded.
TEST_P(Vague, LargerBitmapOutsideThePageUntouched)
{
    BITMAP *a = create_bitmap_ex(8, 1031, 677), *b = create_bitmap_ex(8, 1031, 677);
    compare(GetParam(), a, b, 3);
    destroy_bitmap(a);
    destroy_bitmap(b);
}

// Rows that are not one block: a sub-bitmap whose rows are the parent's
// rows, offset, with the parent's pitch.
TEST_P(Vague, SubBitmapThroughRowPointers)
{
    BITMAP *pa = create_bitmap_ex(8, 900, 700), *pb = create_bitmap_ex(8, 900, 700);
    BITMAP *a = create_sub_bitmap(pa, 37, 51, 800, 600), *b = create_sub_bitmap(pb, 37, 51, 800, 600);
    clear_to_color(pa, 99);
    clear_to_color(pb, 99);
    compare(GetParam(), a, b, 4);
    EXPECT_EQ(octets(pa), octets(pb));
    destroy_bitmap(a);
    destroy_bitmap(b);
    destroy_bitmap(pa);
    destroy_bitmap(pb);
}

// Each row a block of exactly 800 bytes of its own, in reverse order: a read
// or write past either end of a row lands outside it, which the sanitizer
// build reports, and nothing may assume the rows follow each other. The
// bitmap frees its own block, not its row pointers, so they need no undoing.
TEST_P(Vague, EachRowAllocatedOnItsOwn)
{
    Page a, b;
    std::vector<std::vector<unsigned char>> lignes(600, std::vector<unsigned char>(800));
    for (int i = 0; i < 600; i++)
        b.b->line[599 - i] = lignes[i].data();
    compare(GetParam(), a.b, b.b, 5);
}

INSTANTIATE_TEST_SUITE_P(Chemins, Vague,
                         testing::Values(CHEMIN_PORTABLE, CHEMIN_SSE2, CHEMIN_AVX2),
                         [](const testing::TestParamInfo<int> &i) { return nom_chemin(i.param); });

// Told by the processor itself, not by the fade's own choice.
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
TEST(Vague, ShippedFadeRunsTheWidestPathHere)
{
    int attendu = plus_large_ici();
    EXPECT_EQ(chemin_choisi(), attendu) << nom_chemin(chemin_choisi());
#if defined(__x86_64__)
    EXPECT_TRUE(chemin_disponible(CHEMIN_SSE2));  // part of x86-64 itself
#endif
    Page a, b;
    std::mt19937 g(9);
    chaque(a.b, [&](int, int) { return g() & 255; });
    blit(a.b, b.b, 0, 0, 0, 0, 800, 600);

    unsigned long avant[NB_CHEMINS];
    for (int c = 0; c < NB_CHEMINS; c++)
        avant[c] = passes(c);
    efface_progressif(a.b);
    efface_progressif(a.b);
    for (int c = 0; c < NB_CHEMINS; c++)
        EXPECT_EQ(passes(c) - avant[c], c == attendu ? 2u : 0u) << nom_chemin(c);

    efface_par(attendu, b.b);
    efface_par(attendu, b.b);
    EXPECT_EQ(octets(a.b), octets(b.b));
}

}  // namespace
