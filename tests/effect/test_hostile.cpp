// Hostile inputs to the effect: bursts from any int at all, any seed, and
// fades of any bytes. The page here is a window into a larger bitmap whose
// margin must come out untouched; the sanitizer build runs the same tests
// and reports any access past the bitmap's memory or any undefined behaviour.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "allegro_sans_ecran.h"
#include "effect/fondu.h"
#include "effect/hasard.h"
#include "effect/particules.h"
#include "effet_allegro.h"

namespace {

constexpr int MARGE = 40;
constexpr unsigned char TEMOIN = 0x5a;

// An 800x600 page inside a bitmap with a margin of TEMOIN all round.
struct Encadree {
    BITMAP *parent = create_bitmap_ex(8, 800 + 2 * MARGE, 600 + 2 * MARGE);
    BITMAP *page = create_sub_bitmap(parent, MARGE, MARGE, 800, 600);
    Encadree()
    {
        clear_to_color(parent, TEMOIN);
        clear_bitmap(page);
    }
    ~Encadree()
    {
        destroy_bitmap(page);
        destroy_bitmap(parent);
    }
    int marge_touchee() const
    {
        int n = 0;
        for (int i = 0; i < parent->h; i++)
            for (int j = 0; j < parent->w; j++) {
                bool dedans = i >= MARGE && i < MARGE + 600 && j >= MARGE && j < MARGE + 800;
                n += !dedans && parent->line[i][j] != TEMOIN;
            }
        return n;
    }
};

TEST(Hostile, BurstsFromAnyIntStayInsideThePage)
{
    std::vector<int> valeurs = {INT_MIN, INT_MIN + 1, -1000000000, -65536, -801, -1, 0, 1, 2,
                                3, 597, 598, 599, 600, 601, 797, 798, 799, 800, 801,
                                1000000000, INT_MAX - 1, INT_MAX};
    std::mt19937 g(20261215);
    std::vector<std::pair<int, int>> origines;
    for (int c : valeurs)
        for (int l : {INT_MIN, -1, 0, 300, 600, INT_MAX})
            origines.push_back({c, l});
    for (int n = 0; n < 40; n++)
        origines.push_back({int(g()), int(g())});

    for (const auto &o : origines) {
        unsigned graine = g();
        SCOPED_TRACE("burst from column " + std::to_string(o.first) + ", row " +
                     std::to_string(o.second) + ", seed " + std::to_string(graine));
        Encadree e;
        hasard_graine(graine);
        init_explosion(o.first, o.second);
        for (int pas = 0; pas < 1500; pas++) {
            bouge_vecteurs(e.page);
            for (const VECTEUR &v : VECT) {
                // NaN fails every comparison, so it fails here too.
                ASSERT_TRUE(v.x >= 2.0f && v.x <= 798.0f && v.y >= 2.0f && v.y <= 598.0f)
                    << "step " << pas << ": particle at " << v.x << ", " << v.y;
                ASSERT_TRUE(std::isfinite(v.vx) && std::isfinite(v.vy));
            }
        }
        // Every plotted pixel is inside 2..798 x 2..598, and nothing else moved.
        int dehors = 0;
        for (int i = 0; i < 600; i++)
            for (int j = 0; j < 800; j++)
                dehors += e.page->line[i][j] != 0 && (i < 2 || i > 598 || j < 2 || j > 798);
        EXPECT_EQ(dehors, 0);
        EXPECT_EQ(e.marge_touchee(), 0);
    }
}

// Random bytes everywhere, borders included: no path writes row 0 or 599,
// column 0 or 799, or anything outside the page.
TEST(Hostile, FadesOfAnyBytesNeverWriteTheBordersOrOutside)
{
    std::mt19937 g(77);
    const int densites[] = {256, 8, 1, 256};  // out of 256; page 2 lights only its borders
    for (int chemin = 0; chemin < NB_CHEMINS; chemin++) {
        if (!chemin_disponible(chemin))
            continue;
        for (int essai = 0; essai < 4; essai++) {
            SCOPED_TRACE(std::string(nom_chemin(chemin)) + ", page " + std::to_string(essai));
            Encadree e;
            int densite = densites[essai];
            for (int i = 0; i < 600; i++)
                for (int j = 0; j < 800; j++) {
                    bool bord = i == 0 || i == 599 || j == 0 || j == 799;
                    bool allume = essai == 2 ? bord : int(g() % 256) < densite;
                    e.page->line[i][j] = allume ? g() & 255 : 0;
                }
            std::vector<unsigned char> haut(e.page->line[0], e.page->line[0] + 800);
            std::vector<unsigned char> bas(e.page->line[599], e.page->line[599] + 800);
            std::vector<unsigned char> gauche, droite;
            for (int i = 0; i < 600; i++) {
                gauche.push_back(e.page->line[i][0]);
                droite.push_back(e.page->line[i][799]);
            }
            for (int passe = 0; passe < 5; passe++)
                efface_par(chemin, e.page);
            EXPECT_EQ(std::vector<unsigned char>(e.page->line[0], e.page->line[0] + 800), haut);
            EXPECT_EQ(std::vector<unsigned char>(e.page->line[599], e.page->line[599] + 800), bas);
            for (int i = 0; i < 600; i++) {
                ASSERT_EQ(e.page->line[i][0], gauche[i]) << "row " << i;
                ASSERT_EQ(e.page->line[i][799], droite[i]) << "row " << i;
            }
            EXPECT_EQ(e.marge_touchee(), 0);
        }
    }
}

}  // namespace
