// The screensaver's window tests, the same for every platform it runs on:
// a Veilleuse says how a platform gives the saver a window, starts it and
// ends it; the cases every platform shares are in test_veille.cpp. Frames
// are held to the headless run of the effect, for the schedule the Linux
// hack prints, drawn into the box the page's proportions give.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "harness.h"

// The settings the tests run a saver with when it takes them: as fast as
// it goes, and a burst every 100 frames or so, so that a few hundred frames
// have several.
const int VEILLE_ESSAI_DELAI = 1000, VEILLE_ESSAI_RAFALES = 600;

struct Veilleuse {
    std::string nom;
    Plateforme *plateforme;  // its X server's set-up, the demo's
    std::string ecran;       // the Xvfb screen of its suites
    int delai = VEILLE_ESSAI_DELAI, rafales = VEILLE_ESSAI_RAFALES;  // the pace and bursts it runs at
    uint32_t fond;           // the colour of hote()'s window before the saver draws, 0xRRGGBB

    Veilleuse(std::string n, Plateforme *p, std::string e, uint32_t f)
        : nom(std::move(n)), plateforme(p), ecran(std::move(e)), fond(f)
    {
    }
    virtual ~Veilleuse() = default;
    // Makes the window the saver is given, shown at l x h: the X window
    // its pixels show in.
    virtual Window hote(Harness &b, int l, int h) = 0;
    virtual void redimensionne(Harness &b, Window w, int l, int h) = 0;
    // Starts the saver on it, its seed and last frame pinned; the test's
    // demo is then the saver.
    virtual void lance(Harness &b, Window w, unsigned graine, int images) = 0;
    // Ends it as its system does, checking that it ends so.
    virtual void arrete(Harness &b, Window w) = 0;
    // After each test: whatever else it started.
    virtual void nettoie(Harness &) {}
    // Started with these arguments, it must refuse them: its status, and
    // the message it gave, as shown.
    virtual std::pair<int, std::string> refuse(Harness &b, const std::vector<std::string> &args) = 0;

    // Arguments it refuses, each with a word its message must quote.
    struct Refus {
        std::vector<std::string> args;
        std::string dit;
    };
    std::vector<Refus> refus;
};

inline void PrintTo(Veilleuse *v, std::ostream *os)
{
    *os << v->nom;
}


// Where the page's pixels go in a window of that size, as 0xRRGGBB with
// the screen's bits per component: the headless run after images frames,
// the bursts on the Linux hack's schedule for the saver's settings.
struct Attendu {
    int largeur = 0, hauteur = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int ligne, int colonne) const { return pixels[(size_t)ligne * largeur + colonne]; }
};
Attendu attendu(const Veilleuse &v, unsigned graine, int images, int l, int h, int bits = 8);

// The frames with Enter down, as `feu-veille --schedule` prints them.
std::string horaire(const Veilleuse &v, unsigned graine, int images);

class Veille : public Harness, public ::testing::WithParamInterface<Veilleuse *> {
public:
    void SetUp() override;
    void TearDown() override;
    static void TearDownTestSuite() { arrete_tout(); }
    // Waits until the window shows exactly this picture; the pixels that
    // differ when it does not.
    int ecarts(Window w, const Attendu &a, Capture &c);
    // Waits up to 20 s for a pixel of fire the saver drew: lit, and not of
    // the window's own colour, which is there before the saver is.
    bool attend_feu(Window w);
};
