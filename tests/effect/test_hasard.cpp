#include <gtest/gtest.h>

#include "effect/hasard.h"

TEST(Hasard, SeededWithOneGivesTheStandardSequence)
{
    hasard_graine(1);
    const int attendus[] = {16838, 5758, 10113, 17515, 31051};
    for (int a : attendus)
        EXPECT_EQ(hasard(), a);
}

TEST(Hasard, ReseedingRestartsTheSequence)
{
    hasard_graine(987654321u);
    int premiers[10];
    for (int &d : premiers)
        d = hasard();
    hasard_graine(987654321u);
    for (int d : premiers)
        EXPECT_EQ(hasard(), d);
}

// The palette's % 64 and the bursts' / 32767 rely on exactly this range;
// the 32-bit state must wrap, not grow, for seeds near the top.
TEST(Hasard, DrawsCoverExactlyZeroTo32767)
{
    for (unsigned graine : {0u, 1u, 0xffffffffu}) {
        hasard_graine(graine);
        int bas = 32767, haut = 0;
        for (int i = 0; i < 1 << 20; i++) {
            int d = hasard();
            ASSERT_GE(d, 0);
            ASSERT_LE(d, 32767);
            bas = std::min(bas, d);
            haut = std::max(haut, d);
        }
        EXPECT_EQ(bas, 0) << "graine " << graine;
        EXPECT_EQ(haut, 32767) << "graine " << graine;
    }
}
