// The Linux demo in a real X server: the tests every platform shares
// (test_fenetre.cpp) over this one and over its arm64 build under qemu,
// and what only Linux has: a palette screen, the signals of kill and a lost X connection, valgrind, the
// class and icon X desktops read, a window manager that never maps it.
#include "harness.h"

#include <X11/Xutil.h>
#include <X11/xpm.h>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>

#include "animation.h"
#include "bureau.h"
#include "icone.xpm"

namespace {

using namespace std::chrono_literals;

// The demo as built, its hooks preloaded (tests/demo/cale.c), xmessage's
// stand-in first in PATH. Built for another processor, the same behind
// its emulator, which preloads the hooks built for that processor into the
// demo alone.
struct PlateformeX11 : Plateforme {
    std::vector<std::string> devant;  // the emulator and its options, or nothing
    std::string exe, bibliotheque;    // the demo, its hooks

    PlateformeX11(const std::string &n, std::vector<std::string> d, std::string e, std::string c)
        : Plateforme(n, "800x600x24", "\n", Taille::quelconque, 10, true), devant(std::move(d)), exe(std::move(e)),
          bibliotheque(std::move(c))
    {
    }

    std::string prepare(std::string &racine) override
    {
        racine = "/tmp";
        if (!devant.empty() && devant[0].empty())
            return "no qemu-aarch64 when the tests were configured: install qemu-user "
                   "(sh scripts/etapes/dependances.sh --tests), then configure again";
        for (const std::string &f : {exe, bibliotheque})
            if (!std::filesystem::exists(f))
                return f + " is missing" + (devant.empty() ? "" : ": build it with sh scripts/arm64.sh --programmes");
        return "";
    }
    std::string demarre(const std::string &) override { return ""; }
    std::string arrete() override { return ""; }
    std::vector<std::string> commande(bool cale) override
    {
        std::vector<std::string> c = devant;
        if (cale && !devant.empty())
            c.insert(c.end(), {"-E", "LD_PRELOAD=" + bibliotheque});
        c.push_back(exe);
        return c;
    }

    std::vector<std::string> env(const Harness &b, bool cale) override
    {
        std::vector<std::string> e = {"DISPLAY=" + b.affichage, std::string("PATH=") + FEU_FAUX + ":" + getenv("PATH"),
                                      "FEU_XMESSAGE_JOURNAL=" + b.dossier + "/xmessage"};
        if (cale) {
            if (devant.empty())
                e.push_back("LD_PRELOAD=" + bibliotheque);
            e.push_back("FEU_CALE_JOURNAL=" + b.dossier + "/journal");
            e.push_back("FEU_CALE_COMPTE=" + b.dossier + "/compte");
        }
        return e;
    }

    std::string classe(bool) override { return BUREAU_CLASSE; }
    void reprend(Harness &b) override { kill(b.demo, SIGUSR1); }
    bool par_ctrl_c(int statut) override { return WIFSIGNALED(statut) && WTERMSIG(statut) == SIGINT; }
    // Nothing to wait for: the kernel hands a process its pending signals
    // lowest first, so SIGINT is taken before the SIGUSR1 that lets it go on.
    bool ctrl_c_pris(Harness &) override { return true; }

    // The stand-in for xmessage writes the text, then its end mark, and
    // returns at once: once the demo has ended (it is not reaped here),
    // the text must be there once, ending with a line break.
    void repond_message(Harness &b, const std::string &message) override
    {
        ASSERT_TRUE(jusqua(10s, [&] {
            siginfo_t info{};
            return waitid(P_PID, b.demo, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == b.demo;
        })) << "the demo still runs";
        std::string xmessage = b.fichier("xmessage");
        std::string fin = message + "\n--fin--\n";
        ASSERT_GE(xmessage.size(), fin.size()) << xmessage;
        EXPECT_EQ(xmessage.substr(xmessage.size() - fin.size()), fin);
        EXPECT_EQ(xmessage.find("--fin--"), xmessage.size() - 8) << "shown more than once";
    }
};

PlateformeX11 x11("x11", {}, FEU_EXE, FEU_CALE);
// The demo built for 64-bit ARM (scripts/arm64.sh), under qemu-aarch64 with
// the arm64 tree's loader and libraries; the frames held to the same
// headless run of this machine.
PlateformeX11 arm64("arm64", {FEU_QEMU, "-L", FEU_SYSROOT_ARM64}, FEU_ARM64 "/feu",
                    FEU_ARM64 "/libcale.so");

class X11 : public Harness {
public:
    static void SetUpTestSuite() { demarre_tout(x11, Gestionnaire::aucun); }
    static void TearDownTestSuite() { arrete_tout(); }

    // The demo takes SIGTERM over just before its first frame: has it?
    bool images_commencees()
    {
        std::optional<unsigned long long> captes = signaux(demo, "SigCgt");
        return captes && (*captes >> (SIGTERM - 1) & 1);
    }
};

}  // namespace

// The same X servers for the screensaver's tests (test_veille_x11.cpp).
Plateforme *plateforme_x11 = &x11, *plateforme_arm64 = &arm64;

INSTANTIATE_TEST_SUITE_P(X11, Fenetre, ::testing::Values(&x11));
INSTANTIATE_TEST_SUITE_P(X11, FenetreOpenbox, ::testing::Values(&x11));
INSTANTIATE_TEST_SUITE_P(Arm64, Fenetre, ::testing::Values(&arm64));
INSTANTIATE_TEST_SUITE_P(Arm64, FenetreOpenbox, ::testing::Values(&arm64));

// feu-film's frame k is the window after frame k: run both from the pinned
// seed, the demo stopped at frame k (Enter put down after frame 10 in the
// second case, so that frames 11 to 15 throw bursts), and compare every
// pixel of the window with the last frame of the animation.
TEST_F(X11, FilmFrameIsTheWindowAtTheSameFrame)
{
    struct Cas { int images; const char *figes, *entree; };
    for (const Cas &c : {Cas{40, "40", ""}, Cas{15, "10,15", "11-15"}}) {
        SCOPED_TRACE(std::string("frame ") + std::to_string(c.images) + ", enter '" + c.entree + "'");
        std::vector<std::string> args = {FEU_FILM, "--seed", std::to_string(GRAINE), "--frames",
                                         std::to_string(c.images), "-o", dossier + "/f.gif"};
        if (*c.entree)
            args.insert(args.end(), {"--enter", c.entree});
        ASSERT_EQ(execute(args), 0);
        Animation a = lit_animation(dossier + "/f.gif");
        ASSERT_EQ(a.erreur, "");
        ASSERT_EQ((int)a.images.size(), c.images);

        demarre_demo({TEMPS, std::string("FEU_CALE_FIGE=") + c.figes}, true);
        Window w = attend_fenetre();
        ASSERT_NE(w, 0u);
        if (*c.entree) {
            pointe(w);
            ASSERT_TRUE(attend_ligne("fige 10"));
            reprend_avec("Return");
        }
        ASSERT_TRUE(attend_ligne("fige " + std::to_string(c.images)));
        const std::vector<uint32_t> &derniere = a.images.back();
        Capture im;
        EXPECT_EQ(ecarts(w, im, [&](int i, int j) { return derniere[i * 800 + j]; }), 0);
        if (*c.entree)
            touche("Return", false);
        recommence();
    }
}

namespace {

// On a screen of 256 colours, where the palette is the window's own colour
// map and no colour conversion takes place.
class X11Palette : public X11 {
public:
    static void SetUpTestSuite() { demarre_tout(x11, Gestionnaire::aucun, "800x600x8"); }
};

}  // namespace

TEST_F(X11Palette, ShowsExactlyTheFramesOfAHeadlessRun)
{
    demarre_demo({TEMPS, "FEU_CALE_FIGE=40"}, true);
    Window w = attend_fenetre();
    ASSERT_NE(w, 0u);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy, w, &a));
    EXPECT_EQ(a.depth, 8);
    ASSERT_TRUE(attend_ligne("fige 40"));
    BITMAP *page = simule(40);
    Capture c;
    EXPECT_EQ(ecarts(w, page, c), 0);
    destroy_bitmap(page);
}

// Ended from outside at any moment of a frame: by the signals of kill and
// Ctrl-C, by the X server dropping the connection, or both at once, as when
// a session ends. Most of a frame is spent inside the library's copy to the
// window, where a signal used to make the library abort without a word, and
// a connection lost while the library was shutting down used to hang; each
// way is tried several times.
TEST_F(X11, EndsPromptlyWithTheLibrarysMessageWhenKilledFromOutside)
{
    // Then the connection dropped by xdotool windowkill, or the window
    // destroyed by another client, this test, which leaves the demo drawing
    // into a window that is no more.
    enum Coupe { rien, windowkill, detruite };
    struct Cas {
        const char *nom;
        int signal;  // sent with kill first, or 0
        Coupe coupe;
    };
    const Cas cas[] = {
        {"SIGTERM", SIGTERM, rien},
        {"SIGINT", SIGINT, rien},
        {"windowkill", 0, windowkill},
        {"SIGTERM and windowkill", SIGTERM, windowkill},
        {"XDestroyWindow", 0, detruite},
    };
    // Ended by the signal, after the library's words for it.
    auto par_signal = [](int statut, int s, const std::string &sortie) {
        return WIFSIGNALED(statut) && WTERMSIG(statut) == s &&
               sortie.find("Shutting down Allegro due to signal #" + std::to_string(s) + "\n") !=
                   std::string::npos;
    };
    // Ended with 1 after Xlib's words for a lost connection: EPIPE gives the
    // first wording, anything else (often EAGAIN, left by a read that found
    // nothing) the second.
    auto par_xlib = [](int statut, const std::string &sortie) {
        return WIFEXITED(statut) && WEXITSTATUS(statut) == 1 &&
               (sortie.find("X connection to ") != std::string::npos ||
                sortie.find("XIO:  fatal IO error ") != std::string::npos);
    };
    // Ended with 1 after Xlib's words for the error of drawing there.
    auto par_erreur = [](int statut, const std::string &sortie) {
        return WIFEXITED(statut) && WEXITSTATUS(statut) == 1 &&
               sortie.find("X Error of failed request:  BadDrawable") != std::string::npos;
    };
    std::mt19937 hasard_des_tests(5);
    for (const Cas &c : cas) {
        for (int essai = 0; essai < 5; essai++) {
            SCOPED_TRACE(std::string(c.nom) + ", try " + std::to_string(essai));
            recommence();
            demarre_demo();
            Window w = attend_fenetre();
            ASSERT_NE(w, 0u);
            // Before that a signal ends it at once, without a word.
            ASSERT_TRUE(jusqua(10s, [&] { return images_commencees(); })) << "no frame within 10 s";
            std::this_thread::sleep_for(std::chrono::milliseconds(100 + hasard_des_tests() % 300));
            ASSERT_EQ(statut_demo(0ms), -1) << "the demo ended by itself";
            if (c.signal)
                kill(demo, c.signal);
            // After a signal the window may be gone already: then there is
            // nothing to cut.
            if (c.coupe == windowkill) {
                int r = execute({"xdotool", "windowkill", std::to_string(w)}, {"DISPLAY=" + affichage});
                EXPECT_TRUE(r == 0 || c.signal) << "xdotool windowkill: " << r;
            }
            if (c.coupe == detruite) {
                XDestroyWindow(dpy, w);
                XSync(dpy, False);
            }
            int statut = statut_demo(1s);
            ASSERT_NE(statut, -1) << "still running a second later";
            std::string sortie = fichier("sortie");
            bool fin = (c.signal && par_signal(statut, c.signal, sortie)) ||
                       (c.coupe == windowkill && par_xlib(statut, sortie)) ||
                       (c.coupe == detruite && par_erreur(statut, sortie));
            EXPECT_TRUE(fin) << "wait status " << statut << ", said:\n" << sortie;
        }
    }
}

// What the demo does with each signal, read from the kernel while the
// hooks hold it: with its page made and no frame begun, SIGTERM and SIGINT
// still have their default action, so that they end it at once; from the
// first frame on they are caught, to be acted on between frames. SIGPIPE
// is ignored throughout: a write to a lost connection must reach Xlib as an
// error, which a read finding the end may not do first.
TEST_F(X11, TakesSigtermAndSigintOverOnlyOnceItsFramesBegin)
{
    const unsigned long long terme = 1ull << (SIGTERM - 1), interruption = 1ull << (SIGINT - 1),
                             tube = 1ull << (SIGPIPE - 1);
    struct Cas { int fige; unsigned long long captes; };
    for (const Cas &c : {Cas{0, 0}, Cas{1, terme | interruption}}) {
        SCOPED_TRACE("stopped after frame " + std::to_string(c.fige));
        demarre_demo({"FEU_CALE_FIGE=" + std::to_string(c.fige)}, true);
        ASSERT_TRUE(attend_ligne("fige " + std::to_string(c.fige))) << fichier("sortie");
        std::optional<unsigned long long> captes = signaux(demo, "SigCgt"), ignores = signaux(demo, "SigIgn");
        ASSERT_TRUE(captes && ignores);
        EXPECT_EQ(*captes & (terme | interruption | tube), c.captes);
        EXPECT_EQ(*ignores & (terme | interruption | tube), tube);
        recommence();
    }
}

// The real program under valgrind's memcheck: start-up, a frame, 99 frames
// with Enter held, 200 without, Escape. The fade is the one this processor
// runs; the sanitizer build checks every path.
TEST_F(X11, ValgrindFindsNoErrorInTheRealProgram)
{
    std::string rapport = dossier + "/valgrind";
    demarre_demo({"FEU_CALE_FIGE=1,100,300"}, true,
                 {"valgrind", "--error-exitcode=99", "--leak-check=full",
                  "--show-leak-kinds=definite,indirect", "--errors-for-leak-kinds=definite,indirect",
                  "--log-file=" + rapport});
    ASSERT_TRUE(attend_ligne("blit screen 0 0 0 0 800 600", 60s)) << fichier("sortie");
    ASSERT_TRUE(attend_ligne("fige 1", 60s)) << fichier("sortie");
    reprend_avec("Return", 60s);
    ASSERT_TRUE(attend_ligne("fige 100", 120s));
    ASSERT_TRUE(touche_vue("Return", false, 60s)) << "the library's key table kept Enter down";
    reprend();
    ASSERT_TRUE(attend_ligne("fige 300", 120s));
    reprend_avec("Escape", 60s);
    int code = fin_demo(60s);
    touche("Escape", false);
    std::string r = lit_fichier(rapport);
    EXPECT_EQ(code, 0) << r;
    EXPECT_TRUE(attend_ligne("images 300"));
    EXPECT_NE(r.find("ERROR SUMMARY: 0 errors from 0 contexts"), std::string::npos) << r;
    EXPECT_NE(r.find("definitely lost: 0 bytes"), std::string::npos) << r;
}

namespace {

class X11Openbox : public X11 {
public:
    static void SetUpTestSuite() { demarre_tout(x11, Gestionnaire::openbox); }
};

}  // namespace

// Taskbars group windows by class and desktop entries name it: the demo's is
// its own, and so is its icon, the one built from src/icone.xpm. The title
// stays the library's: the program's name.
TEST_F(X11Openbox, HasItsOwnClassAndIconAndTheLibrarysTitle)
{
    demarre_demo();
    Window w = attend_fenetre();
    ASSERT_NE(w, 0u);

    XClassHint classe;
    ASSERT_TRUE(XGetClassHint(dpy, w, &classe));
    EXPECT_STREQ(classe.res_name, BUREAU_NOM);
    EXPECT_STREQ(classe.res_class, BUREAU_CLASSE);
    XFree(classe.res_name);
    XFree(classe.res_class);

    char *titre = nullptr;
    ASSERT_TRUE(XFetchName(dpy, w, &titre));
    EXPECT_STREQ(titre, "feu");
    XFree(titre);

    XWMHints *indices = XGetWMHints(dpy, w);
    ASSERT_NE(indices, nullptr);
    ASSERT_TRUE(indices->flags & IconPixmapHint);
    XImage *attendue = nullptr;
    ASSERT_EQ(XpmCreateImageFromData(dpy, const_cast<char **>(icone_xpm), &attendue, nullptr, nullptr),
              XpmSuccess);
    Window racine;
    int x, y;
    unsigned largeur, hauteur, bord, profondeur;
    ASSERT_TRUE(XGetGeometry(dpy, indices->icon_pixmap, &racine, &x, &y, &largeur, &hauteur, &bord,
                             &profondeur));
    ASSERT_EQ(largeur, (unsigned)attendue->width);
    ASSERT_EQ(hauteur, (unsigned)attendue->height);
    XImage *icone = XGetImage(dpy, indices->icon_pixmap, 0, 0, largeur, hauteur, AllPlanes, ZPixmap);
    ASSERT_NE(icone, nullptr);
    int differents = 0;
    for (unsigned i = 0; i < hauteur; i++)
        for (unsigned j = 0; j < largeur; j++)
            differents += XGetPixel(icone, j, i) != XGetPixel(attendue, j, i);
    EXPECT_EQ(differents, 0);
    XDestroyImage(icone);
    XDestroyImage(attendue);
    XFree(indices);
    pointe(w);
    quitte();
}

namespace {

// Under a window manager of the tests' own that maps nothing: the demo waits
// inside set_gfx_mode for its window to show, for ever.
class X11JamaisMontree : public X11 {
public:
    static std::string dit;  // what the window manager says

    static void SetUpTestSuite()
    {
        demarre_tout(x11, Gestionnaire::aucun);
        if (!panne.empty())
            return;
        dit = suite + "/muet";
        gestionnaire = lance({FEU_MUET}, {"DISPLAY=" + affichage}, {}, dit);
        if (!jusqua(10s, [] { return lit_fichier(dit).find("pret\n") != std::string::npos; }))
            panne = "the window manager that maps nothing did not start. It said:\n" + lit_fichier(dit);
    }

    static int demandes()
    {
        std::string d = lit_fichier(dit);
        int n = 0;
        for (size_t p = 0; (p = d.find("MapRequest ", p)) != std::string::npos; p++)
            n++;
        return n;
    }
};

std::string X11JamaisMontree::dit;

}  // namespace

// Kill and Ctrl-C end the demo before its frames begin too, at once and by
// the signal, as they would a program that had no handler for them: here
// while its window waits to be mapped.
TEST_F(X11JamaisMontree, SigtermOrSigintEndsItAtOnceWhileItWaitsForItsWindow)
{
    for (int s : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(s));
        int avant = demandes();
        demarre_demo({}, true);
        ASSERT_TRUE(jusqua(10s, [&] { return demandes() > avant; })) << "the demo never asked for its window";
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(statut_demo(0ms), -1) << "the demo ended by itself; it said:\n" << fichier("sortie");
        EXPECT_EQ(fichier("journal").find("set_gfx_mode"), std::string::npos) << "the mode was set unmapped";
        kill(demo, s);
        int statut = statut_demo(1s);
        ASSERT_NE(statut, -1) << "still running a second later";
        EXPECT_TRUE(WIFSIGNALED(statut) && WTERMSIG(statut) == s) << "wait status " << statut;
        EXPECT_EQ(fichier("sortie"), "");
        recommence();
    }
}
