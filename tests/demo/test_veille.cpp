// What the screensaver does the same on every platform, in a real X
// server: each test program instantiates these over its platforms
// (tests_x11 over the Linux hack and its arm64 build under qemu).
#include "veille.h"

#include <thread>

using namespace std::chrono_literals;

namespace {

const unsigned GRAINE_VEILLE = 1765000000;

// The headless frames, scaled into windows of every kind: the page's own
// size, wider and taller than 4:3, a settings preview, a whole screen.
TEST_P(Veille, DrawsTheHeadlessFramesScaledIntoTheWindowItIsGiven)
{
    struct Cas { int l, h, images; };
    for (const Cas &cas : {Cas{800, 600, 300}, Cas{1000, 500, 250}, Cas{300, 400, 200}, Cas{64, 48, 320},
                           Cas{1920, 1080, 150}}) {
        SCOPED_TRACE(std::to_string(cas.l) + "x" + std::to_string(cas.h) + ", frame " + std::to_string(cas.images));
        Window w = GetParam()->hote(*this, cas.l, cas.h);
        ASSERT_NE(w, 0u);
        GetParam()->lance(*this, w, GRAINE_VEILLE, cas.images);
        Attendu a = attendu(*GetParam(), GRAINE_VEILLE, cas.images, cas.l, cas.h);
        Capture c;
        EXPECT_EQ(ecarts(w, a, c), 0) << fichier("sortie");
        // Fire in it, not only black.
        int allumes = 0;
        for (uint32_t p : c.pixels)
            allumes += p != 0;
        EXPECT_GT(allumes, cas.l * cas.h / 400);
        GetParam()->arrete(*this, w);
        recommence();
    }
}

// A window that changes size is followed: the last frame drawn again into
// each new size, down to a preview's.
TEST_P(Veille, FollowsItsWindowsSize)
{
    const int images = 200;
    Window w = GetParam()->hote(*this, 400, 300);
    ASSERT_NE(w, 0u);
    GetParam()->lance(*this, w, GRAINE_VEILLE, images);
    Capture c;
    ASSERT_EQ(ecarts(w, attendu(*GetParam(), GRAINE_VEILLE, images, 400, 300), c), 0) << fichier("sortie");
    struct Taille { int l, h; };
    for (const Taille &t : {Taille{700, 300}, Taille{200, 500}, Taille{64, 48}, Taille{1024, 768}}) {
        SCOPED_TRACE(std::to_string(t.l) + "x" + std::to_string(t.h));
        GetParam()->redimensionne(*this, w, t.l, t.h);
        EXPECT_EQ(ecarts(w, attendu(*GetParam(), GRAINE_VEILLE, images, t.l, t.h), c), 0) << fichier("sortie");
    }
    GetParam()->arrete(*this, w);
}

// Running, not stopped on a frame: its system's way of ending it ends it.
// Only once its fire shows: the window's own colour is lit too, and on
// Windows a preview whose window goes before the saver has made its own
// has nothing to show, and ends with 1.
TEST_P(Veille, EndsWhenItsSystemEndsIt)
{
    Window w = GetParam()->hote(*this, 320, 240);
    ASSERT_NE(w, 0u);
    GetParam()->lance(*this, w, GRAINE_VEILLE, 0);
    ASSERT_TRUE(attend_feu(w)) << "no fire within 20 s: " << fichier("sortie");
    GetParam()->arrete(*this, w);
}

TEST_P(Veille, AWrongArgumentIsRefusedWithStatusTwo)
{
    ASSERT_FALSE(GetParam()->refus.empty());
    for (const Veilleuse::Refus &cas : GetParam()->refus) {
        SCOPED_TRACE(cas.args[0]);
        auto [statut, message] = GetParam()->refuse(*this, cas.args);
        EXPECT_EQ(statut, 2) << message;
        EXPECT_NE(message.find(cas.dit), std::string::npos) << message;
        recommence();
    }
}

}  // namespace
