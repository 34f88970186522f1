// The effect on plain rows of bytes, as the web page runs it, against the
// demo's forms on Allegro bitmaps: the same pages, the same colours.
#include <gtest/gtest.h>

#include <vector>

#include "allegro_sans_ecran.h"
#include "effect/simulation.h"
#include "effet_allegro.h"
#include "palette.h"

namespace {

// Every colour of the palette reaches the screen widened as the library
// widens it for a window: by its own table, and by known answers (black
// stays black, the top reaches 255, the top bits repeated below). The
// tests that read colours back widen them with huit_bits.
TEST(Lignes, WideningIsTheLibrarys)
{
    for (int v = 0; v < 64; v++)
        EXPECT_EQ(huit_bits(v), _rgb_scale_6[v]) << v;
    const int connus[][2] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {32, 130}, {47, 190}, {48, 195}, {62, 251}, {63, 255}};
    for (const auto &c : connus)
        EXPECT_EQ(huit_bits(c[0]), c[1]) << c[0];
}

TEST(Lignes, SameFramesAsOnABitmap)
{
    struct Cas { unsigned graine; int images, entree_de, entree_a; };
    const Cas cas[] = {
        {1, 1, 0, 0}, {1765000000, 60, 0, 0}, {77, 100, 0, 100}, {4242, 300, 200, 260},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE("seed " + std::to_string(c.graine) + ", " + std::to_string(c.images) + " frames");
        // Rows apart from each other and in reverse order, with noise to clear.
        std::vector<std::vector<unsigned char>> blocs(600, std::vector<unsigned char>(800, 0xa5));
        unsigned char *lignes[600];
        for (int i = 0; i < 600; i++)
            lignes[i] = blocs[599 - i].data();
        // One run after the other: both share the particles and the generator.
        COULEUR couleurs[256];
        demarre(c.graine, lignes, couleurs);
        for (int f = 0; f < c.images; f++)
            image(lignes, f >= c.entree_de && f < c.entree_a);
        BITMAP *page = demarre(c.graine);
        ASSERT_NE(page, nullptr);
        for (int f = 0; f < c.images; f++)
            image(page, f >= c.entree_de && f < c.entree_a);
        for (int i = 0; i < 256; i++) {
            ASSERT_EQ(couleurs[i].r, pal[i].r) << "colour " << i;
            ASSERT_EQ(couleurs[i].g, pal[i].g) << "colour " << i;
            ASSERT_EQ(couleurs[i].b, pal[i].b) << "colour " << i;
        }
        int differents = 0, allumes = 0;
        for (int i = 0; i < 600; i++)
            for (int j = 0; j < 800; j++) {
                differents += lignes[i][j] != page->line[i][j];
                allumes += page->line[i][j] != 0;
            }
        EXPECT_EQ(differents, 0);
        EXPECT_GT(allumes, 50);  // a page worth comparing
        destroy_bitmap(page);
    }
}

}  // namespace
