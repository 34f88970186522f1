/*
 * Checks the fade pass by exact byte values on 800x600 pages. A test sets pixels through p(row,
 * column), lets efface_progressif change the bitmap in place and reads the same page back. The
 * expected numbers follow one rule: a quarter of the four neighbours' sum, rounded down, less two,
 * never below 0.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "allegro_sans_ecran.h"
#include "effect/fondu.h"
#include "effet_allegro.h"

namespace {

int non_noirs(Page &p)
{
    int n = 0;
    for (int i = 0; i < 600; i++)
        for (int j = 0; j < 800; j++)
            n += p(i, j) != 0;
    return n;
}

}  // namespace

// Zero less two has to stop at 0: wrapped round in a byte it would light the page with 254.
TEST(Fondu, BlackPageStaysBlack)
{
    Page p;
    efface_progressif(p.b);
    EXPECT_EQ(non_noirs(p), 0);
}

// The lopsided shape comes from the in-place order: above and left already
// hold this pass's values, below and right do not.
TEST(Fondu, SinglePixelSpreadsUpAndLeft)
{
    struct Voisin { int di, dj, valeur; };
    // The pixel above the dot sees only the 255 below it: 63 - 2 = 61. The dot then reads the new
    // 61 above and 61 on its left, 122/4 = 30, and becomes 28.
    const Voisin voisins[] = {
        {-1, 0, 61}, {-1, 1, 13}, {-1, 2, 1},
        {0, -1, 61}, {0, 0, 28},  {0, 1, 8},
        {1, -1, 13}, {1, 0, 8},   {1, 1, 2},
        {2, -1, 1},
    };
    // Offsets run from -1 to 2, so these extremes keep the whole shape just inside the borders,
    // which a pass leaves alone.
    const int positions[][2] = {{2, 2}, {300, 400}, {596, 796}, {2, 796}, {596, 2}};
    for (const auto &pos : positions) {
        int r = pos[0], c = pos[1];
        Page p;
        p(r, c) = 255;
        efface_progressif(p.b);
        for (const Voisin &v : voisins)
            EXPECT_EQ(p(r + v.di, c + v.dj), v.valeur)
                << "dot at " << r << "," << c << " offset " << v.di << "," << v.dj;
        // The ten table values are all non-zero, so 10 means nothing else is lit.
        EXPECT_EQ(non_noirs(p), 10) << "dot at " << r << "," << c;
    }
}

// Pixel (1,1) reads the top and left borders, which are never rewritten, so
// its four neighbours are exactly what the test puts there.
TEST(Fondu, NewValueIsQuarterOfNeighbourSumLessTwo)
{
    struct Cas { int haut, gauche, bas, droite, attendu; };
    // Sums 11 and 12 straddle the first lit result: 11/4 = 2 gives 0, 12/4 = 3 gives 1.
    const Cas cas[] = {
        {0, 0, 0, 0, 0},     {3, 3, 3, 2, 0},   {11, 0, 0, 0, 0},  {3, 3, 3, 3, 1},
        {0, 0, 15, 0, 1},    {4, 4, 4, 4, 2},   {0, 0, 0, 7, 0},   {8, 0, 0, 0, 0},
        {255, 255, 255, 255, 253}, {255, 0, 0, 0, 61}, {255, 255, 0, 0, 125},
    };
    for (const Cas &c : cas) {
        Page p;
        p(0, 1) = c.haut;
        p(1, 0) = c.gauche;
        p(2, 1) = c.bas;
        p(1, 2) = c.droite;
        efface_progressif(p.b);
        EXPECT_EQ(p(1, 1), c.attendu)
            << c.haut << "+" << c.gauche << "+" << c.bas << "+" << c.droite;
    }
}

TEST(Fondu, BordersAreReadButNeverWritten)
{
    std::mt19937 gen(7);
    Page p;
    for (int i = 0; i < 600; i++)
        for (int j = 0; j < 800; j++)
            p(i, j) = gen() & 0xff;

    // Copies, because the passes work on the page itself.
    std::vector<unsigned char> haut(p.b->line[0], p.b->line[0] + 800);
    std::vector<unsigned char> bas(p.b->line[599], p.b->line[599] + 800);
    std::vector<unsigned char> gauche, droite;
    for (int i = 0; i < 600; i++) {
        gauche.push_back(p(i, 0));
        droite.push_back(p(i, 799));
    }
    for (int passe = 0; passe < 3; passe++)
        efface_progressif(p.b);

    EXPECT_EQ(std::vector<unsigned char>(p.b->line[0], p.b->line[0] + 800), haut);
    EXPECT_EQ(std::vector<unsigned char>(p.b->line[599], p.b->line[599] + 800), bas);
    for (int i = 0; i < 600; i++) {
        EXPECT_EQ(p(i, 0), gauche[i]) << i;
        EXPECT_EQ(p(i, 799), droite[i]) << i;
    }
    // Heat next to a hot border keeps coming in, but never reaches 254.
    for (int i = 1; i < 599; i++)
        for (int j = 1; j < 799; j++)
            ASSERT_LE(p(i, j), 253);
}
