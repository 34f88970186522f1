// The screensaver's core, headless: the bursts' schedule, the box the page
// goes in, the window's pixels, the page scaled, the pace; and feu-veille's
// command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "effect/reglages.h"
#include "effect/simulation.h"
#include "veille/ligne.h"
#include "veille/veille.h"

namespace {

// A VEILLE is half a megabyte: on the heap.
std::unique_ptr<VEILLE> nouvelle(unsigned graine, long long intervalle, long long images)
{
    // The frames are run here rather than by the caller, with veille_image counting each one in
    // v->images. Asking for 0 images gives a saver that has been started but has drawn no frame,
    // which the frame-by-frame test needs.
    std::unique_ptr<VEILLE> v(new VEILLE);
    veille_demarre(v.get(), graine, intervalle);
    while (v->images < images)
        veille_image(v.get());
    return v;
}

// Plays a calendar through frames 1 to images, in order, and keeps the numbers of those where
// Enter goes down. Frames count from 1, as in the lists feu-film reads, so the result compares
// directly with a list read back or with another run.
std::vector<long long> frappes(unsigned graine, long long intervalle, long long images)
{
    CALENDRIER c;
    calendrier_demarre(&c, graine, intervalle);
    std::vector<long long> k;
    for (long long i = 1; i <= images; i++)
        if (calendrier_entree(&c, i))
            k.push_back(i);
    return k;
}

TEST(Calendrier, GapsStayWithinHalfAndOneAndAHalfTheirMean)
{
    // The small means are where integer division shows: 1 allows only a gap of 1, 2 allows 1 to 3,
    // and 3 allows 1 to 4. The usual 180 allows 90 to 270.
    for (long long intervalle : {1LL, 2LL, 3LL, 180LL, 3600LL}) {
        SCOPED_TRACE("mean gap " + std::to_string(intervalle));
        std::vector<long long> k = frappes(1765000000, intervalle, 400 * intervalle);
        // Even if every gap were the longest allowed, 400 mean gaps of frames would hold over 260
        // bursts, so 200 is a floor any seed passes. It also makes sure k[0] exists before it is
        // read below.
        ASSERT_GT(k.size(), 200u);
        long long de = std::max(1LL, intervalle / 2), a = std::max(de, intervalle * 3 / 2);
        // The first burst's frame number counts as a gap too, measured from frame 0. That makes
        // k.size() gaps in all, whose sum is the last burst's frame, so dividing by k.size() below
        // gives their mean.
        long long plus_petit = k[0], plus_grand = k[0], somme = k[0];
        for (size_t i = 1; i < k.size(); i++) {
            long long e = k[i] - k[i - 1];
            plus_petit = std::min(plus_petit, e), plus_grand = std::max(plus_grand, e), somme += e;
        }
        EXPECT_GE(plus_petit, de);
        EXPECT_LE(plus_grand, a);
        // Gaps drawn over the whole range, not a few values of it.
        if (a - de >= 10) {
            // At a mean of 180 the range is 90 to 270 and a tenth of it is 18, so the least gap
            // must be under 108 and the greatest over 252. Narrow ranges are skipped because the
            // tenth would come to 0 and ask for a gap outside the range.
            EXPECT_LT(plus_petit, de + (a - de) / 10);
            EXPECT_GT(plus_grand, a - (a - de) / 10);
        }
        double moyenne = (double)somme / k.size();
        // The mean is held against the middle of the whole-number range, not against intervalle:
        // for 3 the range 1 to 4 gives 2.5. The tolerance grows with the range, 18.1 frames either
        // way at 180, and the + 1 leaves some when the range is a single value.
        EXPECT_NEAR(moyenne, (de + a) / 2.0, (a - de + 1) * 0.1);
    }
}

TEST(Calendrier, OneSeedOneScheduleAndEachSeedItsOwn)
{
    EXPECT_EQ(frappes(7, 180, 20000), frappes(7, 180, 20000));
    std::vector<std::vector<long long>> vus;
    // Both ends of the unsigned range are among the seeds, and neighbouring ones too, since 0, 1
    // and 2 must not give related schedules that coincide. Each schedule is compared with all
    // those before it.
    for (unsigned graine : {0u, 1u, 2u, 7u, 1765000000u, 4294967295u}) {
        std::vector<long long> k = frappes(graine, 180, 20000);
        for (const auto &autre : vus)
            EXPECT_NE(k, autre) << "seed " << graine;
        vus.push_back(k);
    }
}

// The list as feu-film's --enter reads it, and the frames it names.
TEST(Calendrier, ListIsFeuFilmsEnterForTheSameFrames)
{
    // With one frame the schedule holds no burst, as the first comes at frame 90 at the earliest.
    // The list must still be accepted by lit_frappes and name no frame.
    for (long long images : {1LL, 100LL, 1000LL, 5000LL}) {
        std::string liste = calendrier_liste(1765000000, 180, images);
        std::vector<PLAGE> plages;
        std::string faute;
        ASSERT_TRUE(lit_frappes("--enter", liste, images, &plages, &faute)) << liste << ": " << faute;
        std::vector<long long> lues;
        for (long long k = 1; k <= images; k++)
            if (dans(plages, k))
                lues.push_back(k);
        EXPECT_EQ(lues, frappes(1765000000, 180, images)) << liste;
    }
    // A mean gap of 1 puts a burst on every frame, and neighbouring frames are written one by one,
    // not as the range 1-5.
    EXPECT_EQ(calendrier_liste(1765000000, 1, 5), "1,2,3,4,5");
}

TEST(Calendrier, MeanGapForAPaceAndBurstsAMinute)
{
    // delai is in microseconds, so the gap in frames is 60,000,000 / (delai * rafales), rounded to
    // the nearest: 16667 * 20 = 333,340 gives 179.996, hence 180. A pace of one second with 600
    // bursts gives 0.1, which must be raised to 1, the smallest gap there is.
    const struct { int delai, rafales; long long intervalle; } cas[] = {
        {16667, 20, 180},  // 60 frames a second, one burst every 3 s
        {16667, 1, 3600}, {20000, 30, 100}, {1000, 1, 60000}, {1000000, 600, 1}, {1000000, 1, 60},
        {40000, 7, 214},   // 214.28... to the nearest
        {30000, 16, 125},  // 125 exactly
        {1000, 600, 100},
    };
    for (const auto &c : cas)
        EXPECT_EQ(calendrier_intervalle(c.delai, c.rafales), c.intervalle) << c.delai << " us, " << c.rafales;
}

// The screensaver's frames are the demo's for Enter down on the schedule's
// frames, as feu-film renders them from its list.
TEST(Veille, FramesAreTheDemosWithEnterOnTheSchedule)
{
    const long long images = 1500;
    std::unique_ptr<VEILLE> v = nouvelle(42, 120, images);
    std::vector<PLAGE> plages;
    std::string faute;
    ASSERT_TRUE(lit_frappes("--enter", calendrier_liste(42, 120, images), images, &plages, &faute));
    // A mean of 120 allows gaps up to 180 frames, and 8 * 180 = 1440 fits in 1500, so every seed
    // gives at least 8 bursts. Without this the comparison could pass on a run with hardly any
    // fire.
    ASSERT_GE(plages.size(), 8u);

    static unsigned char octets[600][800];
    unsigned char *lignes[600];
    for (int i = 0; i < 600; i++)
        lignes[i] = octets[i];
    COULEUR couleurs[256];
    // The second run starts only when the first is finished. image is handed just the rows and
    // Enter, with no object for any other state, so the two runs are kept from being interleaved.
    demarre(42, lignes, couleurs);
    for (long long k = 1; k <= images; k++)
        image(lignes, dans(plages, k));
    // Comparing both the page and the palette after the last frame is enough to catch an earlier
    // difference that carries forward, such as a burst one frame early or late.
    EXPECT_EQ(memcmp(octets, v->octets, sizeof octets), 0);
    EXPECT_EQ(memcmp(couleurs, v->couleurs, sizeof couleurs), 0);
    EXPECT_EQ(v->images, images);
}

// A screen left alone for an hour at the usual pace still burns: every
// minute of it has fire, and it is never down to a few embers for more than
// a few seconds. Figures printed for the docs.
TEST(Veille, StillBurningAfterAnHour)
{
    const long long images = 60LL * 60 * 60;
    std::unique_ptr<VEILLE> v(new VEILLE);
    veille_demarre(v.get(), 1765000000, calendrier_intervalle(VEILLE_DELAI, VEILLE_RAFALES));
    double plus_petite = 1, somme = 0, minute = 0, pire_minute = 1;
    int secondes = 0, sombres = 0, plus_longue = 0;  // seconds under 1 % lit, in a row
    while (v->images < images) {
        veille_image(v.get());
        // One frame in 60 is sampled, which is one a second at the usual pace, so 216,000 frames
        // give the 3600 samples checked at the end.
        if (v->images % 60)
            continue;
        long allumes = 0;
        // A pixel counts as lit when its colour index is not 0, however dark that colour is in the
        // palette.
        for (int i = 0; i < 600; i++)
            for (int j = 0; j < 800; j++)
                allumes += v->octets[i][j] != 0;
        double part = allumes / 480000.0;
        plus_petite = std::min(plus_petite, part);
        somme += part;
        // Each sample adds a sixtieth of its share, so after 60 samples minute is the mean of that
        // minute. It is then compared with the worst one and reset to 0 for the next.
        minute += part / 60;
        sombres = part < 0.01 ? sombres + 1 : 0;
        plus_longue = std::max(plus_longue, sombres);
        if (++secondes % 60 == 0)
            pire_minute = std::min(pire_minute, minute), minute = 0;
    }
    printf("lit pixels over an hour at 60 frames a second, 20 bursts a minute: mean %.2f %%, least %.2f %%, "
           "the darkest minute %.2f %%, at most %d s in a row under 1 %%\n",
           100 * somme / secondes, 100 * plus_petite, 100 * pire_minute, plus_longue);
    EXPECT_EQ(secondes, 3600);
    EXPECT_GT(pire_minute, 0.02);
    EXPECT_LE(plus_longue, 5);
}

TEST(Cadre, LargestCentredFourByThreeBox)
{
    // Sizes are rounded down and the odd pixel goes to the right or the bottom: 1000x500 gives 500
    // * 4 / 3 = 666 wide, starting at (1000 - 666) / 2 = 167. A 1x1 window gives a box of height
    // 0, so whoever draws must cope with an empty box.
    const struct { int l, h; CADRE c; } cas[] = {
        {800, 600, {0, 0, 800, 600}},     {1920, 1080, {240, 0, 1440, 1080}}, {1600, 1200, {0, 0, 1600, 1200}},
        {64, 48, {0, 0, 64, 48}},         {1000, 500, {167, 0, 666, 500}},    {300, 1000, {0, 387, 300, 225}},
        {3840, 1080, {1200, 0, 1440, 1080}}, {801, 600, {0, 0, 800, 600}},   {800, 601, {0, 0, 800, 600}},
        {1, 1, {0, 0, 1, 0}},              {0, 0, {0, 0, 0, 0}},              {2, 1, {0, 0, 1, 1}},
        {152, 112, {1, 0, 149, 112}},      // Windows' settings preview
    };
    for (const auto &c : cas) {
        CADRE r = veille_cadre(c.l, c.h);
        EXPECT_EQ(r.x, c.c.x) << c.l << "x" << c.h;
        EXPECT_EQ(r.y, c.c.y) << c.l << "x" << c.h;
        EXPECT_EQ(r.largeur, c.c.largeur) << c.l << "x" << c.h;
        EXPECT_EQ(r.hauteur, c.c.hauteur) << c.l << "x" << c.h;
    }
    // Every size: inside, 4:3 to the pixel, touching two sides, centred.
    for (int l = 0; l <= 300; l++)
        for (int h = 0; h <= 300; h++) {
            CADRE r = veille_cadre(l, h);
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.largeur <= l && r.y + r.hauteur <= h) << l << "x" << h;
            ASSERT_TRUE(r.largeur == l || r.hauteur == h) << l << "x" << h;
            // Rounding down loses less than one pixel on the computed side, which is at most 2 in
            // largeur * 3 or 3 in hauteur * 4. A difference of 4 would mean a whole row missing.
            ASSERT_LT(std::abs(r.largeur * 3 - r.hauteur * 4), 4) << l << "x" << h;
            ASSERT_LE(std::abs((l - r.largeur - r.x) - r.x), 1) << l << "x" << h;
            ASSERT_LE(std::abs((h - r.hauteur - r.y) - r.y), 1) << l << "x" << h;
        }
}

TEST(Pixels, TheWindowsColoursForEachVisual)
{
    COULEUR couleurs[256] = {};
    // Palette components run from 0 to 63 and are widened to 8 bits as v * 4 + v / 16, so that 63
    // reaches the full 255 and 32 becomes 128 + 2 = 130.
    couleurs[1] = {63, 63, 63};
    couleurs[2] = {63, 0, 0};
    couleurs[3] = {0, 63, 0};
    couleurs[4] = {0, 0, 63};
    couleurs[5] = {32, 16, 1};  // 130 (0x82), 65 (0x41), 4
    // The masks alone say where each component goes and how many bits it has. Narrower fields keep
    // the top bits; wider ones repeat them below, so full intensity fills the field: for 10 bits,
    // 130 becomes 130 * 4 + 130 / 64 = 522, or 0x20a.
    const struct { uint32_t r, g, b; uint32_t attendus[6]; } cas[] = {
        {0xff0000, 0xff00, 0xff, {0, 0xffffff, 0xff0000, 0xff00, 0xff, 0x824104}},
        {0xff, 0xff00, 0xff0000, {0, 0xffffff, 0xff, 0xff00, 0xff0000, 0x044182}},
        {0xf800, 0x7e0, 0x1f, {0, 0xffff, 0xf800, 0x7e0, 0x1f, (0x82 >> 3) << 11 | (0x41 >> 2) << 5 | 0}},
        {0x7c00, 0x3e0, 0x1f, {0, 0x7fff, 0x7c00, 0x3e0, 0x1f, (0x82 >> 3) << 10 | (0x41 >> 3) << 5 | 0}},
        {0x3ff00000, 0xffc00, 0x3ff, {0, 0x3fffffff, 0x3ff00000, 0xffc00, 0x3ff, 0x20a41410}},  // 10 bits
    };
    for (const auto &c : cas) {
        uint32_t pixels[256];
        veille_pixels(couleurs, c.r, c.g, c.b, pixels);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(pixels[i], c.attendus[i]) << std::hex << "masks " << c.r << " " << c.g << " " << c.b
                                                << ", colour " << i;
    }
}

// The page scaled: the fast way against the plain one on many boxes, and
// the plain one against known answers.
TEST(Dessin, FastScalingGivesThePlainOnesPixels)
{
    std::unique_ptr<VEILLE> v = nouvelle(1765000000, 30, 400);
    uint32_t pixels[256];
    veille_pixels(v->couleurs, 0xf800, 0x7e0, 0x1f, pixels);
    // The boxes cover the page's own size, exact multiples, reductions, and sizes one pixel off,
    // where the chosen rows and columns fall unevenly.
    const struct { int l, h; } tailles[] = {{800, 600}, {1440, 1080}, {1600, 1200}, {64, 48},  {1, 1},
                                            {799, 599}, {801, 601},   {333, 250},   {2400, 1800}, {149, 112}};
    for (const auto &t : tailles)
        for (int octets : {2, 4}) {
            CADRE c = {0, 0, t.l, t.h};
            size_t pas = t.l * octets + 12;  // rows padded, as an XImage's may be
            // Both buffers start with the same filler and are compared whole, padding included, so
            // a byte written past the end of a row by only one of the two functions shows up.
            std::vector<unsigned char> vite(pas * t.h, 0xa5), simple(pas * t.h, 0xa5);
            // Working space that the caller provides to veille_dessine, one int for each column of
            // the box.
            std::vector<int> colonnes(t.l);
            veille_dessine(v.get(), pixels, c, vite.data(), pas, octets, colonnes.data());
            veille_dessine_simple(v.get(), pixels, c, simple.data(), pas, octets);
            EXPECT_EQ(vite, simple) << t.l << "x" << t.h << ", " << octets << " bytes a pixel";
        }
}

TEST(Dessin, KnownBoxes)
{
    std::unique_ptr<VEILLE> v = nouvelle(1765000000, 30, 400);
    uint32_t pixels[256];
    for (int i = 0; i < 256; i++)
        pixels[i] = 0x1000000u * 7 + i;  // the colour index shows through
    // Draws a whole box of l by h with no padding, so pixel (i, j) is at p[i * l + j]. The stride
    // is given in bytes, hence l * 4.
    auto dessine = [&](int l, int h) {
        std::vector<uint32_t> p((size_t)l * h);
        veille_dessine_simple(v.get(), pixels, CADRE{0, 0, l, h}, p.data(), l * 4, 4);
        return p;
    };
    // The page's own size: the page.
    std::vector<uint32_t> p = dessine(800, 600);
    for (int i = 0; i < 600; i++)
        for (int j = 0; j < 800; j++)
            ASSERT_EQ(p[i * 800 + j], pixels[v->octets[i][j]]) << i << "," << j;
    // Twice as large: each page pixel a 2x2 block.
    p = dessine(1600, 1200);
    for (int i = 0; i < 1200; i++)
        for (int j = 0; j < 1600; j++)
            ASSERT_EQ(p[i * 1600 + j], pixels[v->octets[i / 2][j / 2]]) << i << "," << j;
    // A tenth: the pixels of rows and columns 5, 15, 25...
    p = dessine(80, 60);
    // Each box pixel takes the page pixel under its centre: row i of h reads page row (2i + 1) *
    // 600 / (2h), rounded down. For 60 rows, row 0 gives 600 / 120 = 5 and row 1 gives 15; for one
    // row it gives 300.
    for (int i = 0; i < 60; i++)
        for (int j = 0; j < 80; j++)
            ASSERT_EQ(p[i * 80 + j], pixels[v->octets[10 * i + 5][10 * j + 5]]) << i << "," << j;
    // One pixel: the centre's.
    EXPECT_EQ(dessine(1, 1)[0], pixels[v->octets[300][400]]);
}

// Drawn frame after frame, only the rows that changed: the same pixels as
// each frame drawn whole, and the rows sent cover every row drawn.
TEST(Dessin, OnlyWhatChangedGivesTheWholeFrame)
{
    std::unique_ptr<VEILLE> v = nouvelle(3, 40, 0);
    uint32_t pixels[256];
    // One table serves both ways of drawing, so the comparison below depends on which rows are
    // drawn and not on the colours.
    veille_pixels(v->couleurs, 0xff0000, 0xff00, 0xff, pixels);
    static unsigned char copie[600][800];
    bool changees[600];
    memset(copie, 0x5a, sizeof copie);
    for (CADRE c : {CADRE{0, 0, 1440, 1080}, CADRE{0, 0, 333, 250}, CADRE{0, 0, 64, 48}}) {
        SCOPED_TRACE(std::to_string(c.largeur) + "x" + std::to_string(c.hauteur));
        std::vector<uint32_t> suivie((size_t)c.largeur * c.hauteur), entiere(suivie.size());
        std::vector<int> colonnes(c.largeur);
        int y0, y1;
        // This first call brings copie up to date with the page, so that later calls report only
        // what one frame changed. Its own answer is not used: suivie is new for each box and must
        // be drawn whole, even when copie already matches the page left by the previous box.
        veille_bande(v.get(), c, copie, changees, &y0, &y1);
        veille_dessine(v.get(), pixels, c, suivie.data(), c.largeur * 4, 4, colonnes.data());
        int parties = 0;
        for (int k = 0; k < 150; k++) {
            veille_image(v.get());
            std::vector<uint32_t> avant = suivie;
            bool change = veille_bande(v.get(), c, copie, changees, &y0, &y1);
            int n = (int)std::count(changees, changees + 600, true);
            EXPECT_EQ(change, n > 0);
            // Counts the frames where some page rows stayed as they were. If every row were always
            // marked as changed, the two drawings would agree without testing anything.
            parties += n < 600;
            // suivie keeps the pixels of earlier frames in the rows not marked, while entiere is
            // redrawn in full. A changed row missing from changees therefore leaves old pixels in
            // suivie and fails the comparison.
            veille_dessine(v.get(), pixels, c, suivie.data(), c.largeur * 4, 4, colonnes.data(), changees);
            veille_dessine(v.get(), pixels, c, entiere.data(), c.largeur * 4, 4, colonnes.data());
            ASSERT_EQ(suivie, entiere) << "frame " << v->images;
            // What differs lies within the rows given for the changed page rows.
            for (int y = 0; y < c.hauteur; y++) {
                // The band runs from y0 up to but not including y1. Rows inside it may be the same
                // as before; rows outside it must be, or a window refreshed from the band alone
                // would show stale pixels.
                if (y >= y0 && y < y1)
                    continue;
                ASSERT_TRUE(std::equal(&avant[(size_t)y * c.largeur], &avant[(size_t)(y + 1) * c.largeur],
                                       &suivie[(size_t)y * c.largeur]))
                    << "row " << y << " changed outside " << y0 << "-" << y1;
            }
        }
        EXPECT_GT(parties, 100) << "most frames leave some rows as they were";
    }
}

TEST(Dessin, RowsOfTheBoxForPageRows)
{
    // de and a are both included, y1 is not. At 1080 rows, box rows 0 and 1 read page row 0 and
    // row 2 reads page row 1, hence 0 to 2. At 60 rows, box rows 0 and 1 read page rows 5 and 15,
    // so page rows 6 to 14 touch nothing and the band is empty, with y0 equal to y1.
    const struct { int h, de, a, y0, y1; } cas[] = {
        {600, 0, 599, 0, 600}, {600, 10, 20, 10, 21}, {1200, 10, 20, 20, 42}, {1080, 0, 0, 0, 2},
        {1080, 599, 599, 1078, 1080}, {60, 0, 9, 0, 1}, {60, 6, 14, 1, 1}, {60, 5, 15, 0, 2},
    };
    for (const auto &c : cas) {
        // Starting from -1, which no case expects, makes a result left unset fail.
        int y0 = -1, y1 = -1;
        veille_rangees(CADRE{0, 0, c.h * 4 / 3, c.h}, c.de, c.a, &y0, &y1);
        EXPECT_EQ(y0, c.y0) << c.h << " rows, page rows " << c.de << "-" << c.a;
        EXPECT_EQ(y1, c.y1) << c.h << " rows, page rows " << c.de << "-" << c.a;
    }
}

TEST(Echeance, APeriodLaterUnlessFallenBehind)
{
    // With a period of 100 the next time is prevue + 100, even if that has already passed, so a
    // short delay is made up and the average pace holds. Once now is more than 100 beyond it, as
    // 1201 is beyond 1100, the count restarts from now: 1201 + 100 = 1301.
    const struct { long long prevue, maintenant, suivante; } cas[] = {
        {1000, 1000, 1100},  // on time
        {1000, 1050, 1100},  // the frame took half a period
        {1000, 1150, 1100},  // a little late: the next one is due already
        {1000, 1200, 1100},
        {1000, 1201, 1301},  // more than a period behind: no catching up
        {1000, 500000, 500100},  // stopped (SIGSTOP) and let go
    };
    for (const auto &c : cas)
        EXPECT_EQ(veille_echeance(c.prevue, c.maintenant, 100), c.suivante) << c.prevue << " " << c.maintenant;
}

// args leaves out the program's name, which the test adds. faute is the entire message, compared
// exactly, and stays empty for a command line that is accepted.
struct Ligne {
    std::vector<const char *> args;
    ACTION_VEILLE action;
    std::string faute;  // on VEILLE_REFUS
};

TEST(Options, XscreensaversAndTheUsersCommandLines)
{
    // Window ids are taken in hexadecimal or decimal, 44040196 being 0x2a00004, and stop at
    // 0x1fffffff because X keeps the top three bits of an id at zero. Control characters in a
    // refused value must come back escaped, so that the message cannot act on the terminal.
    const Ligne cas[] = {
        {{}, VEILLE_DESSINE, ""},
        {{"--root"}, VEILLE_DESSINE, ""},
        {{"-root"}, VEILLE_DESSINE, ""},
        {{"--window-id", "0x2a00004"}, VEILLE_DESSINE, ""},
        {{"-window-id", "44040196"}, VEILLE_DESSINE, ""},
        {{"--window-id=0x1fffffff"}, VEILLE_DESSINE, ""},
        {{"--delay", "20000", "--bursts", "30", "--seed", "5", "--frames", "10"}, VEILLE_DESSINE, ""},
        {{"--schedule", "600", "--seed", "1"}, VEILLE_LISTE, ""},
        {{"--help"}, VEILLE_AIDE, ""},
        {{"--version"}, VEILLE_VERSION, ""},
        {{"--window-id", "0x20000000"}, VEILLE_REFUS, "--window-id: '0x20000000' is not a window id like 0x2a00004"},
        {{"--window-id", "0"}, VEILLE_REFUS, "--window-id: '0' is not a window id like 0x2a00004"},
        {{"--window-id", "-5"}, VEILLE_REFUS, "--window-id: '-5' is not a window id like 0x2a00004"},
        {{"--window-id", "12z"}, VEILLE_REFUS, "--window-id: '12z' is not a window id like 0x2a00004"},
        {{"--window-id", "\x1b[2J"}, VEILLE_REFUS, "--window-id: '\\x1b[2J' is not a window id like 0x2a00004"},
        {{"--window-id"}, VEILLE_REFUS, "--window-id needs a value"},
        {{"--root", "--window-id", "5"}, VEILLE_REFUS, "--root and --window-id name two windows: give one"},
        {{"--delay", "999"}, VEILLE_REFUS, "--delay: 999 is not between 1000 and 1000000"},
        {{"--bursts", "0"}, VEILLE_REFUS, "--bursts: 0 is not between 1 and 600"},
        {{"--seed", "4294967296"}, VEILLE_REFUS, "--seed: 4294967296 is not between 0 and 4294967295"},
        {{"--frames", "x"}, VEILLE_REFUS, "--frames: 'x' is not a whole number"},
        {{"--root=1"}, VEILLE_REFUS, "option '--root' doesn't allow an argument"},
        {{"--fire"}, VEILLE_REFUS, "unknown or ambiguous option '--fire'"},
        {{"-x"}, VEILLE_REFUS, "unknown or ambiguous option '-x'"},
        {{"--\n"}, VEILLE_REFUS, "unknown or ambiguous option '--\\n'"},
        {{"window"}, VEILLE_REFUS, "unexpected argument 'window'"},
    };
    for (const Ligne &c : cas) {
        // A fresh argv is built for each case in the form main receives, with a closing null that
        // argc does not count. All cases run in one process, so lit_options must start anew at
        // each call and keep nothing from the line before.
        std::vector<char *> argv = {(char *)"feu-veille"};
        std::string texte = "feu-veille";
        for (const char *a : c.args)
            argv.push_back((char *)a), texte += std::string(" ") + a;
        argv.push_back(nullptr);
        OPTIONS o;
        std::string faute;
        EXPECT_EQ(lit_options((int)argv.size() - 1, argv.data(), &o, &faute), c.action) << texte;
        // The message is only compared on a refusal; what faute holds otherwise is not checked.
        EXPECT_EQ(c.action == VEILLE_REFUS ? faute : "", c.faute) << texte;
    }
}

TEST(Options, WhatTheyTake)
{
    // The three ways of giving a value are mixed on purpose: one dash, two dashes, and a value
    // joined with =. The count of 10 passed below leaves out the closing null.
    const char *args[] = {"feu-veille", "-window-id", "0x2a00004", "--delay=20000", "-bursts", "30",
                          "--seed", "4294967295", "--frames", "100000", nullptr};
    OPTIONS o;
    std::string faute;
    ASSERT_EQ(lit_options(10, (char **)args, &o, &faute), VEILLE_DESSINE) << faute;
    EXPECT_EQ(o.fenetre, 0x2a00004ul);
    EXPECT_FALSE(o.racine);
    EXPECT_EQ(o.delai, 20000);
    EXPECT_EQ(o.rafales, 30);
    // The flag is what tells a given seed from none, since 0 is a valid seed too and cannot stand
    // for its absence.
    EXPECT_TRUE(o.graine_donnee);
    EXPECT_EQ(o.graine, 4294967295LL);
    EXPECT_EQ(o.images, 100000);

    OPTIONS d;
    const char *rien[] = {"feu-veille", nullptr};
    ASSERT_EQ(lit_options(1, (char **)rien, &d, &faute), VEILLE_DESSINE);
    // These defaults, 16667 microseconds and 20 bursts a minute, are the pair that gives a mean
    // gap of 180 frames in the table of MeanGapForAPaceAndBurstsAMinute.
    EXPECT_EQ(d.delai, 16667);
    EXPECT_EQ(d.rafales, 20);
    EXPECT_FALSE(d.graine_donnee);
    EXPECT_EQ(d.images, 0);
}

}  // namespace
