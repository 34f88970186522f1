/*
 * Checks the 256 colours palette() leaves in pal: green and blue ramps that depend on the index,
 * and red drawn from the hasard generator. Each test seeds the generator first, so its draws can
 * be repeated.
 */
#include <gtest/gtest.h>

#include "allegro_sans_ecran.h"
#include "effect/hasard.h"
#include "palette.h"

TEST(Palette, RampEntries)
{
    hasard_graine(42);
    palette();

    struct Cas { int indice, g, b; };
    // The listed greens are index - 64 held to 0..63; from 128 up the blues are half of index -
    // 128, so 130 gives 1 and 254 gives 63.
    const Cas cas[] = {
        {1, 0, 0},   {63, 0, 0},   {64, 0, 0},   {65, 1, 0},    {127, 63, 0},
        {128, 63, 0}, {129, 63, 0}, {130, 63, 1}, {254, 63, 63}, {255, 63, 63},
    };
    for (const Cas &c : cas) {
        EXPECT_EQ(pal[c.indice].g, c.g) << "entree " << c.indice;
        EXPECT_EQ(pal[c.indice].b, c.b) << "entree " << c.indice;
    }
    EXPECT_EQ(pal[0].r, 0);
    EXPECT_EQ(pal[0].g, 0);
    EXPECT_EQ(pal[0].b, 0);
}

TEST(Palette, EveryComponentFitsSixBits)
{
    for (unsigned graine : {0u, 7u, 123456u}) {
        hasard_graine(graine);
        palette();
        for (int i = 0; i < 256; i++) {
            EXPECT_LE(pal[i].r, 63) << i;
            EXPECT_LE(pal[i].g, 63) << i;
            EXPECT_LE(pal[i].b, 63) << i;
        }
    }
}

// Red is one draw per entry 1..255 in ascending order, and nothing more:
// the first burst's draws must follow straight after.
TEST(Palette, TakesOneDrawPerEntryInOrder)
{
    hasard_graine(2024);
    // 255 draws for the entries, plus the one that must come next after palette().
    int tirages[256];
    for (int &t : tirages)
        t = hasard();

    hasard_graine(2024);
    palette();
    for (int i = 1; i < 256; i++)
        EXPECT_EQ(pal[i].r, tirages[i - 1] % 64) << "entree " << i;
    EXPECT_EQ(hasard(), tirages[255]);
}

TEST(Palette, IsInstalled)
{
    hasard_graine(5);
    palette();
    PALETTE courante;
    // Reads back Allegro's current palette: filling pal without setting it would fail here.
    get_palette(courante);
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(courante[i].r, pal[i].r) << i;
        EXPECT_EQ(courante[i].g, pal[i].g) << i;
        EXPECT_EQ(courante[i].b, pal[i].b) << i;
    }
}
