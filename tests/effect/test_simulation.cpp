// Whole runs from a fixed seed, checked against fingerprints of the page.
// They pin every bit of the particles, the fade and the draw order.
#include <gtest/gtest.h>

#include <cstdint>

#include "allegro_sans_ecran.h"
#include "effect/particules.h"
#include "effect/simulation.h"
#include "effet_allegro.h"
#include "empreinte.h"

namespace {

struct Scenario {
    const char *nom;
    unsigned graine;
    int images;
    int entree_de, entree_a;  // frames [de, a) with Enter down
    uint64_t attendu;
    bool quatre_murs;  // the run must reach every wall, or it guards less
};

struct Bornes {
    float x_min = 1e9f, x_max = -1e9f, y_min = 1e9f, y_max = -1e9f;
};

uint64_t joue(const Scenario &s, Bornes &b)
{
    BITMAP *page = demarre(s.graine);
    for (int f = 0; f < s.images; f++) {
        image(page, f >= s.entree_de && f < s.entree_a);
        for (const VECTEUR &v : VECT) {
            b.x_min = std::min(b.x_min, v.x);
            b.x_max = std::max(b.x_max, v.x);
            b.y_min = std::min(b.y_min, v.y);
            b.y_max = std::max(b.y_max, v.y);
        }
    }
    uint64_t h = empreinte(page);
    destroy_bitmap(page);
    return h;
}

}  // namespace

TEST(Simulation, FingerprintsFromFixedSeeds)
{
    const Scenario scenarios[] = {
        {"first frame", 1, 1, 0, 0, 0x3f38b6af6d5df5b9ull, false},
        {"60 frames", 1, 60, 0, 0, 0x6e9ddde448c32447ull, false},
        {"1200 frames", 20261215, 1200, 0, 0, 0x7b45d34bd1b95817ull, false},
        {"Enter held 100 frames", 77, 100, 0, 100, 0x19656abb61858253ull, true},
        {"Enter then settle", 4242, 900, 200, 260, 0x575b56a3469dd54dull, false},
    };
    for (const Scenario &s : scenarios) {
        Bornes b;
        uint64_t h = joue(s, b);
        EXPECT_EQ(h, s.attendu) << s.nom;
        if (s.quatre_murs) {
            EXPECT_EQ(b.x_min, 2.0f) << s.nom;
            EXPECT_EQ(b.x_max, 798.0f) << s.nom;
            EXPECT_EQ(b.y_min, 2.0f) << s.nom;
            EXPECT_EQ(b.y_max, 598.0f) << s.nom;
        }
    }
}
