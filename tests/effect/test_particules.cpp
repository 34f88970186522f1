#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "allegro_sans_ecran.h"
#include "effect/hasard.h"
#include "effect/particules.h"
#include "effet_allegro.h"

namespace {

void tous(float x, float y, float vx, float vy)
{
    for (VECTEUR &v : VECT)
        v = VECTEUR{x, y, vx, vy, 255};
}

// Lit pixels outside columns 2..798 and rows 2..598.
int hors_boite(BITMAP *b)
{
    int n = 0;
    for (int i = 0; i < 600; i++)
        for (int j = 0; j < 800; j++)
            if (b->line[i][j] && (i < 2 || i > 598 || j < 2 || j > 798))
                n++;
    return n;
}

}  // namespace

TEST(Particules, BurstSetsEveryRecord)
{
    hasard_graine(3);
    init_explosion(123, 456);
    int plus_vertical = 0;
    for (const VECTEUR &v : VECT) {
        EXPECT_EQ(v.x, 123.0f);
        EXPECT_EQ(v.y, 456.0f);
        EXPECT_EQ(v.couleur, 255);
        EXPECT_LE(std::hypot(v.vx, v.vy), 2.5f + 1e-5f);
        plus_vertical += std::fabs(v.vy) > std::fabs(v.vx);
    }
    // Directions come from a box 2 wide and 10 tall: one in ten is flatter.
    EXPECT_GT(plus_vertical, 1750);
    EXPECT_LT(plus_vertical, 1850);
}

TEST(Particules, BurstTakesThreeDrawsPerParticleInOrder)
{
    hasard_graine(11);
    int u = hasard(), w = hasard(), s = hasard();
    for (int i = 3; i < 6000; i++)
        hasard();
    int suivant = hasard();

    hasard_graine(11);
    init_explosion(400, 300);
    EXPECT_EQ(hasard(), suivant);

    // The first particle's speed: direction of (u, w), length s.
    float fu = u / 32767.0f * 2.0f - 1.0f, fw = w / 32767.0f * 10.0f - 5.0f;
    float fs = s / 32767.0f * 2.5f;
    EXPECT_NEAR(std::hypot(VECT[0].vx, VECT[0].vy), fs, 1e-5);
    EXPECT_NEAR(VECT[0].vx * fw, VECT[0].vy * fu, 1e-4);
}

// Origins on, beyond and far beyond the page: the first move pulls every
// particle onto the box, and nothing ever lands outside it.
TEST(Particules, PlotsStayInsideTheBox)
{
    const int origines[][2] = {
        {0, 0}, {799, 599}, {799, 0}, {0, 599}, {400, 300}, {-1, -1}, {800, 600},
    };
    for (const auto &o : origines) {
        hasard_graine(o[0] * 1000u + o[1]);
        init_explosion(o[0], o[1]);
        Page p;
        bouge_vecteurs(p.b);
        EXPECT_EQ(hors_boite(p.b), 0) << "first move from " << o[0] << "," << o[1];
        for (int f = 0; f < 2000; f++)
            bouge_vecteurs(p.b);
        EXPECT_EQ(hors_boite(p.b), 0) << "from " << o[0] << "," << o[1];
        for (const VECTEUR &v : VECT) {
            ASSERT_GE(v.x, 2.0f);
            ASSERT_LE(v.x, 798.0f);
            ASSERT_GE(v.y, 2.0f);
            ASSERT_LE(v.y, 598.0f);
        }
    }
}

// From far beyond two walls every particle lands beyond them on its first
// move: it is set onto both bounds and both speeds turn, keeping two thirds.
TEST(Particules, FirstMoveOntoTheBoundNegatesAndKeepsTwoThirds)
{
    const int origines[][4] = {{-100, -100, 2, 2}, {900, 700, 798, 598}};
    for (const auto &o : origines) {
        hasard_graine(9);
        init_explosion(o[0], o[1]);
        VECTEUR avant[NB_VECTEURS];
        std::copy(VECT, VECT + NB_VECTEURS, avant);
        Page p;
        bouge_vecteurs(p.b);
        for (int i = 0; i < NB_VECTEURS; i++) {
            ASSERT_EQ(VECT[i].x, (float)o[2]);
            ASSERT_EQ(VECT[i].y, (float)o[3]);
            ASSERT_EQ(VECT[i].vx, -avant[i].vx / 1.5f);
            ASSERT_EQ(VECT[i].vy, -avant[i].vy / 1.5f);
        }
        EXPECT_EQ(p.b->line[o[3]][o[2]], 255);
    }
}

TEST(Particules, FallFromCentreFirstStopsOnTheFloorInMove57)
{
    tous(400, 300, 0, 2.5f);
    Page p;
    int mouvement = 0;
    do {
        bouge_vecteurs(p.b);
        mouvement++;
    } while (VECT[0].vy > 0 && mouvement < 1000);
    EXPECT_EQ(mouvement, 57);
    EXPECT_EQ(VECT[0].y, 598.0f);
    EXPECT_NEAR(VECT[0].vy, -5.4f, 1e-3);
    EXPECT_EQ(p.b->line[598][400], 255);
}

// The bounce does not look at the sign: from column 0 the particle is
// turned outwards once more before it heads right for good.
TEST(Particules, LeftWallFromColumnZero)
{
    tous(0, 300, 1, 0);
    poids = 0;
    Page p;
    bouge_vecteurs(p.b);
    EXPECT_EQ(VECT[0].x, 2.0f);
    EXPECT_EQ(VECT[0].vx, -1.0f / 1.5f);
    bouge_vecteurs(p.b);
    EXPECT_EQ(VECT[0].x, 2.0f);
    EXPECT_EQ(VECT[0].vx, (1.0f / 1.5f) / 1.5f);
    bouge_vecteurs(p.b);
    EXPECT_EQ(VECT[0].x, 2.0f + (1.0f / 1.5f) / 1.5f);
    poids = 0.1f;
}

TEST(Particules, ExactlyOnABoundIsNotStopped)
{
    struct Cas { float x, y, vx, vy, x2, y2, vx2, vy2; };
    const Cas cas[] = {
        {400, 597, 0, 1, 400, 598, 0, 1.1f},     // floor: gravity still applies
        {400, 3, 0, -1, 400, 2, 0, -0.9f},       // ceiling
        {3, 300, -1, 0, 2, 300, -1, 0.1f},       // left wall
        {797, 300, 1, 0, 798, 300, 1, 0.1f},     // right wall
        {400, 597.5f, 0, 1, 400, 598, 0, -1 / 1.5f},  // past the floor: no gravity
    };
    for (const Cas &c : cas) {
        tous(c.x, c.y, c.vx, c.vy);
        Page p;
        bouge_vecteurs(p.b);
        EXPECT_EQ(VECT[0].x, c.x2);
        EXPECT_EQ(VECT[0].y, c.y2);
        EXPECT_EQ(VECT[0].vx, c.vx2);
        EXPECT_FLOAT_EQ(VECT[0].vy, c.vy2);
        EXPECT_EQ(p.b->line[(int)c.y2][(int)c.x2], 255);
    }
}

TEST(Particules, SettlesOnTheFloorAndSlidesLeftAfterOneWall)
{
    tous(400, 300, 0.5f, -2.0f);
    Page p;
    int murs = 0;
    for (int m = 0; m < 3000; m++) {
        float vx = VECT[0].vx;
        bouge_vecteurs(p.b);
        murs += VECT[0].vx != vx;
    }
    EXPECT_EQ(murs, 1);
    EXPECT_EQ(VECT[0].vx, -0.5f / 1.5f);

    clear_bitmap(p.b);
    for (int m = 0; m < 100; m++)
        bouge_vecteurs(p.b);
    for (int i = 0; i < 600; i++)
        for (int j = 0; j < 800; j++)
            if (p.b->line[i][j]) {
                ASSERT_TRUE(i == 597 || i == 598) << "row " << i;
            }
}

// Only the low byte of couleur is written, straight into the row.
TEST(Particules, PlotsTheLowByteOfItsColour)
{
    tous(10.5f, 20.9f, 0, 0);
    for (VECTEUR &v : VECT)
        v.couleur = 0x1234;
    poids = 0;
    Page p;
    bouge_vecteurs(p.b);
    poids = 0.1f;
    EXPECT_EQ(p.b->line[20][10], 0x34);
    EXPECT_EQ(p.b->line[20][11], 0);
    EXPECT_EQ(p.b->line[21][10], 0);
}
