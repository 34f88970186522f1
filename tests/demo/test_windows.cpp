// The Windows build under Wine, in a real X server: Xvfb, keys as XTest
// events through xdotool, pictures read back from the window, exit statuses
// of the process. Wine runs in a prefix of its own in the tests' folder, its
// server kept running for a suite and killed after it; nothing of it may be
// left, process or file.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "allegro_sans_ecran.h"
#include "effect/simulation.h"
#include "effet_allegro.h"
#include "empreinte.h"
#include "palette.h"
#include "processus.h"
#include "wine.h"

namespace {

using namespace std::chrono_literals;

const long GRAINE = 1765000000;
const std::string TEMPS = "FEU_CALE_TEMPS=" + std::to_string(GRAINE);

// The shipped program, and the same sources built with the test hooks.
const std::string FEU = std::string(FEU_WINDOWS) + "/feu.exe";
const std::string ESSAI = std::string(FEU_WINDOWS) + "/feu/tests/windows/feu-essai.exe";
const std::string FONDU = std::string(FEU_WINDOWS) + "/feu/tests/windows/fondu-essai.exe";
const std::string ICONE = std::string(FEU_WINDOWS) + "/feu/feu.ico";

// Wine names a program's windows after its file.
std::string classe_de(const std::string &exe)
{
    return std::filesystem::path(exe).filename();
}

// The status Windows gives a console program ended by Ctrl-C, as Wine
// hands it to Linux: its low byte.
const int CTRL_C = 0xC000013A & 0xff;

BITMAP *simule(int images, int entree_de = 1 << 30)
{
    BITMAP *page = demarre((unsigned)GRAINE);
    for (int f = 0; f < images; f++)
        image(page, f >= entree_de);
    return page;
}

struct Image {
    int largeur = 0, hauteur = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    uint32_t at(int ligne, int colonne) const { return pixels[ligne * largeur + colonne]; }
};

// One prefix for the whole program, in a folder removed after the last
// suite; each suite starts its server and ends it.
Vin vin;

// Should the program end without its tear-down (a crash, a fatal X error),
// Wine's processes would outlive their server.
void acheve()
{
    vin_acheve(vin);
}

struct Nettoyage : ::testing::Environment {
    void TearDown() override
    {
        if (vin.dossier.empty())
            return;
        EXPECT_EQ(vin_restes(vin), std::vector<std::string>()) << "Wine processes left behind";
        std::filesystem::remove_all(vin.dossier);
        EXPECT_FALSE(std::filesystem::exists(vin.dossier)) << "the prefix is left behind";
    }
};

const auto *nettoyage = ::testing::AddGlobalTestEnvironment(new Nettoyage);

class Wine : public ::testing::Test {
protected:
    static pid_t xvfb, gestionnaire;
    static std::string affichage;
    static Display *dpy;
    static std::string panne;  // why there is no Wine or no server, in their own words

    pid_t demo = 0;
    std::string dossier;  // this test's files

    static void SetUpTestSuite() { demarre_tout(false); }

    // Nothing here may fail a test: a failure in the suite's set-up makes
    // Google Test skip the tests, and ctest counts a skip as a pass. Each
    // test fails in its own SetUp instead, with the reason.
    static void demarre_tout(bool bureau)
    {
        panne.clear();
        dpy = nullptr;
        for (const std::string &p : {FEU, ESSAI, FONDU})
            if (!std::filesystem::exists(p)) {
                panne = p + " is missing: build it first with sh scripts/windows.sh";
                return;
            }
        if (vin.dossier.empty()) {
            panne = vin_dossier(vin);
            if (!panne.empty())
                return;
            std::atexit(acheve);
        }
        // A screen larger than the window: on one of 800x600 the window and
        // its frame do not fit, and the library refuses the mode.
        xvfb = xvfb_demarre("1024x768x24", vin.dossier + "/xvfb", affichage, panne);
        if (!xvfb)
            return;
        dpy = XOpenDisplay(affichage.c_str());
        // Windows come and go under the tests' feet: an error about one
        // that has gone must not end the test program.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        if (bureau)
            demarre_openbox();
        if (!panne.empty())
            return;
        vin.affichage = affichage;
        panne = vin_demarre(vin);
    }

    // openbox names itself on the root window before it is done starting:
    // what it runs once started is the sign.
    static void demarre_openbox()
    {
        std::string pret = vin.dossier + "/openbox-pret";
        std::filesystem::remove(pret);
        gestionnaire = lance({"openbox", "--sm-disable", "--startup", "touch " + pret}, {"DISPLAY=" + affichage},
                             {}, "/dev/null");
        if (!jusqua(20s, [&] { return std::filesystem::exists(pret); }))
            panne = "openbox did not finish starting within 20 s";
    }

    // Wine's settings, on this suite's display.
    static std::vector<std::string> env_vin() { return vin_env(vin); }

    static void TearDownTestSuite()
    {
        // Every Wine process of the prefix, the server last.
        EXPECT_EQ(vin_arrete(vin), "");
        vin.affichage.clear();
        if (gestionnaire) {
            EXPECT_NE(arrete(gestionnaire), -1) << "openbox had to be killed";
        }
        gestionnaire = 0;
        if (dpy)
            XCloseDisplay(dpy);
        dpy = nullptr;
        if (xvfb) {
            EXPECT_NE(arrete(xvfb), -1) << "Xvfb had to be killed";
        }
        xvfb = 0;
        affichage.clear();
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child process is left behind";
        EXPECT_EQ(errno, ECHILD);
    }

    void SetUp() override
    {
        ASSERT_TRUE(panne.empty()) << panne;
        ASSERT_NE(dpy, nullptr);
        std::string modele = vin.dossier + "/test-XXXXXX";
        ASSERT_NE(mkdtemp(modele.data()), nullptr);
        dossier = modele;
    }

    void TearDown() override
    {
        tue(demo);
        demo = 0;
        // The next test must find no window of this one: a message box
        // left open would keep its program alive.
        if (dpy)
            jusqua(10s, [] { return !fenetre(classe_de(FEU), true) && !fenetre(classe_de(ESSAI), true); });
        if (!dossier.empty())
            std::filesystem::remove_all(dossier);
        dossier.clear();
    }

    void recommence()
    {
        TearDown();
        SetUp();
    }

    // The Windows way to name a file of this test's folder: Z: is the root.
    std::string windows(const std::string &nom) { return "Z:" + dossier + "/" + nom; }

    // Starts a Windows program on our display, the hooks' files in this
    // test's folder.
    void demarre_demo(const std::string &exe, std::vector<std::string> env = {})
    {
        for (const std::string &v : env_vin())
            env.push_back(v);
        env.push_back("FEU_CALE_JOURNAL=" + windows("journal"));
        env.push_back("FEU_CALE_REPRISE=" + windows("reprise"));
        demo = lance({FEU_WINE64, exe}, env, {}, dossier + "/sortie");
    }

    int fin_demo(std::chrono::seconds delai)
    {
        int statut = attend(demo, delai);
        if (statut == -1)
            return -1;
        demo = 0;
        return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
    }

    // A program's window, known by the class Wine gives it: the 800x600
    // one, or with boite anything else on screen (a message box). 0 while
    // there is none.
    static Window fenetre(const std::string &classe, bool boite = false, Window w = 0)
    {
        if (!w) {
            XSync(dpy, False);
            w = DefaultRootWindow(dpy);
        }
        XClassHint ch;
        if (XGetClassHint(dpy, w, &ch)) {
            bool nous = classe == ch.res_class;
            XFree(ch.res_name);
            XFree(ch.res_class);
            XWindowAttributes a;
            if (nous && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable &&
                (a.width == 800 && a.height == 600) != boite && a.width > 1 && a.height > 1)
                return w;
        }
        Window racine_x, parent, *enfants = nullptr;
        unsigned n = 0;
        Window trouvee = 0;
        if (XQueryTree(dpy, w, &racine_x, &parent, &enfants, &n)) {
            for (unsigned i = 0; i < n && !trouvee; i++)
                trouvee = fenetre(classe, boite, enfants[i]);
            XFree(enfants);
        }
        return trouvee;
    }

    // Every window on screen with its class and size, to say what there is.
    static std::string liste(Window w = 0)
    {
        std::string r;
        if (!w)
            w = DefaultRootWindow(dpy);
        XClassHint ch;
        XWindowAttributes a;
        if (XGetClassHint(dpy, w, &ch)) {
            if (XGetWindowAttributes(dpy, w, &a))
                r += std::string(ch.res_class) + " " + std::to_string(a.width) + "x" + std::to_string(a.height) +
                     (a.map_state == IsViewable ? " shown\n" : " hidden\n");
            XFree(ch.res_name);
            XFree(ch.res_class);
        }
        Window racine_x, parent, *enfants = nullptr;
        unsigned n = 0;
        if (XQueryTree(dpy, w, &racine_x, &parent, &enfants, &n)) {
            for (unsigned i = 0; i < n; i++)
                r += liste(enfants[i]);
            XFree(enfants);
        }
        return r;
    }

    Window attend_fenetre(const std::string &exe, bool boite = false)
    {
        Window w = 0;
        if (jusqua(20s, [&] { return (w = fenetre(classe_de(exe), boite)) != 0; }))
            return w;
        bool fini = attend(demo, 0ms) != -1;
        if (fini)
            demo = 0;
        ADD_FAILURE() << "no " << (boite ? "message box" : "window") << " within 20 s; the program "
                      << (fini ? "has ended" : "runs") << " and said:\n" << fichier("sortie")
                      << "\nWindows on screen:\n" << liste();
        return 0;
    }

    static Image capture(Window w)
    {
        Image im;
        XWindowAttributes a;
        XGetWindowAttributes(dpy, w, &a);
        XImage *x = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!x)
            return im;
        im.largeur = a.width;
        im.hauteur = a.height;
        for (int i = 0; i < a.height; i++)
            for (int j = 0; j < a.width; j++) {
                unsigned long p = XGetPixel(x, j, i);
                uint32_t r = (p & x->red_mask) >> __builtin_ctzl(x->red_mask);
                uint32_t g = (p & x->green_mask) >> __builtin_ctzl(x->green_mask);
                uint32_t b = (p & x->blue_mask) >> __builtin_ctzl(x->blue_mask);
                im.pixels.push_back(r << 16 | g << 8 | b);
            }
        XDestroyImage(x);
        return im;
    }

    // Pixels of the window that differ from the page in its palette
    // colours, widened from 6 bits as the library does. Wine puts what the
    // program drew on the X window when the window's thread next handles a
    // message; a program stopped by the hooks draws nothing more, so the
    // pointer is moved over the window, as a person's would be, to give it
    // one. Then look again for a while.
    int ecarts(Window w, BITMAP *page, Image &im)
    {
        int differents = -1;
        int fois = 0;
        jusqua(5s, [&] {
            xdotool({"mousemove", "--window", std::to_string(w), std::to_string(300 + fois++ % 2), "300"});
            im = capture(w);
            if (im.largeur != 800 || im.hauteur != 600)
                return false;
            differents = 0;
            for (int i = 0; i < 600; i++)
                for (int j = 0; j < 800; j++) {
                    const RGB &c = pal[page->line[i][j]];
                    differents += im.at(i, j) != (uint32_t)(_rgb_scale_6[c.r] << 16 | _rgb_scale_6[c.g] << 8 |
                                                            _rgb_scale_6[c.b]);
                }
            return differents == 0;
        });
        return differents;
    }

    void xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        ASSERT_EQ(execute(args, {"DISPLAY=" + affichage}), 0) << args[1];
    }

    // With no window manager the keyboard follows the pointer; under one,
    // the window is given the focus as a click would.
    void pointe(Window w)
    {
        xdotool({"mousemove", "--window", std::to_string(w), "400", "300"});
        if (gestionnaire)
            xdotool({"windowfocus", "--sync", std::to_string(w)});
    }

    void touche(const std::string &nom, bool bas) { xdotool({bas ? "keydown" : "keyup", nom}); }

    void appuie(const std::string &nom)
    {
        touche(nom, true);
        std::this_thread::sleep_for(300ms);
        touche(nom, false);
    }

    // Lets a program stopped by the hooks go on.
    void reprend()
    {
        std::ofstream(dossier + "/reprise").put('\n');
    }

    // Puts a key down while the program is stopped, then lets it go on once
    // the library's own thread has had time to see the key.
    void reprend_avec(const std::string &nom)
    {
        touche(nom, true);
        std::this_thread::sleep_for(300ms);
        reprend();
    }

    bool attend_ligne(const std::string &ligne, std::chrono::seconds delai = 20s)
    {
        return jusqua(delai, [&] { return fichier("journal").find(ligne + "\n") != std::string::npos; });
    }

    void quitte()
    {
        appuie("Escape");
        EXPECT_EQ(fin_demo(10s), 0) << fichier("sortie");
    }

    std::string fichier(const std::string &nom) { return lit_fichier(dossier + "/" + nom); }
};

pid_t Wine::xvfb = 0;
pid_t Wine::gestionnaire = 0;
std::string Wine::affichage;
Display *Wine::dpy = nullptr;
std::string Wine::panne;

int allumes(const Image &im, int ligne_de, int ligne_a)
{
    int n = 0;
    for (int i = ligne_de; i < ligne_a; i++)
        for (int j = 0; j < im.largeur; j++)
            n += im.at(i, j) != 0;
    return n;
}

}  // namespace

TEST_F(Wine, OpensAnEightHundredBySixHundredWindowAndEscapeEndsWithZero)
{
    demarre_demo(FEU);
    Window w = attend_fenetre(FEU);
    ASSERT_NE(w, 0u);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(attend(demo, 0ms), -1) << "the program ended by itself";
    pointe(w);
    quitte();
    EXPECT_EQ(fichier("sortie"), "");
}

// With the clock pinned the seed is known, and with the program stopped
// after its Nth frame the window must show exactly the page a headless run
// of the same frames gives on Linux, every pixel in its palette colour.
TEST_F(Wine, ShowsExactlyTheFramesOfAHeadlessRun)
{
    for (int images : {1, 40}) {
        SCOPED_TRACE("after " + std::to_string(images) + " frames");
        demarre_demo(ESSAI, {TEMPS, "FEU_CALE_FIGE=" + std::to_string(images)});
        Window w = attend_fenetre(ESSAI);
        ASSERT_NE(w, 0u);
        ASSERT_TRUE(attend_ligne("fige " + std::to_string(images))) << fichier("journal");
        BITMAP *page = simule(images);
        Image im;
        EXPECT_EQ(ecarts(w, page, im), 0);
        EXPECT_GT(allumes(im, 0, 600), 0);
        destroy_bitmap(page);
        reprend();
        pointe(w);
        quitte();
        recommence();
    }
}

// Stopped after frame 10, the key goes down; frames 11 to 15 then run with
// the key table showing it. Enter must throw a burst at the top of each of
// them, drawing the row before the column; the keypad's Enter nothing.
TEST_F(Wine, HeldEnterThrowsABurstAtTheTopOfEveryFrame)
{
    struct Cas { const char *touche; bool burst; };
    for (const Cas &cas : {Cas{"Return", true}, Cas{"KP_Enter", false}}) {
        SCOPED_TRACE(cas.touche);
        demarre_demo(ESSAI, {TEMPS, "FEU_CALE_FIGE=10,15"});
        Window w = attend_fenetre(ESSAI);
        ASSERT_NE(w, 0u);
        pointe(w);
        ASSERT_TRUE(attend_ligne("fige 10"));
        reprend_avec(cas.touche);
        ASSERT_TRUE(attend_ligne("fige 15"));
        touche(cas.touche, false);

        BITMAP *page = simule(15, cas.burst ? 10 : 15);
        Image im;
        EXPECT_EQ(ecarts(w, page, im), 0);
        destroy_bitmap(page);
        reprend();
        quitte();
        recommence();
    }
}

// Running flat out: particles from the centre never rise above row 267, so
// heat higher up can only come from bursts thrown elsewhere.
TEST_F(Wine, MainEnterThrowsBurstsElsewhereKeypadEnterDoesNot)
{
    struct Cas { const char *touche; bool ailleurs; };
    for (const Cas &cas : {Cas{"Return", true}, Cas{"KP_Enter", false}}) {
        SCOPED_TRACE(cas.touche);
        demarre_demo(FEU);
        Window w = attend_fenetre(FEU);
        ASSERT_NE(w, 0u);
        pointe(w);
        std::this_thread::sleep_for(300ms);
        touche(cas.touche, true);
        std::this_thread::sleep_for(500ms);
        Image im = capture(w);
        touche(cas.touche, false);
        ASSERT_EQ(im.largeur, 800);
        if (cas.ailleurs)
            EXPECT_GT(allumes(im, 0, 250), 0);
        else
            EXPECT_EQ(allumes(im, 0, 250), 0);
        EXPECT_GT(allumes(im, 250, 600), 0);
        quitte();
        recommence();
    }
}

// Stopped inside the blit of a frame, a key that goes down then is first
// read by the Escape test of that same frame, and by the Enter test of the
// next. Escape lets the frame it is seen in be shown; a frame with both
// keys down throws its burst, shows it, and ends. Status 0 each time.
TEST_F(Wine, EscapeEndsAfterTheFrameInWhichItIsSeen)
{
    struct Appui { int image; const char *touche; };
    struct Cas { std::vector<Appui> appuis; int images; int entree_de; };
    const Cas cas[] = {
        {{{1, "Escape"}}, 1, 1 << 30},
        {{{2, "Return"}, {3, "Escape"}}, 3, 2},
    };
    for (const Cas &c : cas) {
        std::string figes;
        for (const Appui &a : c.appuis)
            figes += (figes.empty() ? "" : ",") + std::to_string(a.image);
        SCOPED_TRACE("keys down after frames " + figes + ", ends after frame " + std::to_string(c.images));
        demarre_demo(ESSAI, {TEMPS, "FEU_CALE_FIGE=" + figes, "FEU_CALE_EMPREINTE=1"});
        Window w = attend_fenetre(ESSAI);
        ASSERT_NE(w, 0u);
        pointe(w);
        for (const Appui &a : c.appuis) {
            ASSERT_TRUE(attend_ligne("fige " + std::to_string(a.image)));
            reprend_avec(a.touche);
        }
        EXPECT_EQ(fin_demo(10s), 0) << fichier("sortie");
        for (const Appui &a : c.appuis)
            touche(a.touche, false);

        std::string journal = fichier("journal");
        EXPECT_NE(journal.find("images " + std::to_string(c.images) + "\n"), std::string::npos) << journal;
        BITMAP *page = simule(c.images, c.entree_de);
        char attendu[64];
        std::snprintf(attendu, sizeof attendu, "image %d %016llx\n", c.images, (unsigned long long)empreinte(page));
        EXPECT_NE(journal.find(attendu), std::string::npos) << journal;
        destroy_bitmap(page);
        recommence();
    }
}

// Ctrl-C in the console: Wine hands a SIGINT to the program's console
// handler, as Windows does the keys. The frame under way is finished and
// shown, none after it; the library is shut down, its words said, and the
// status is the one Windows gives a program Ctrl-C ends.
TEST_F(Wine, CtrlCEndsAfterTheFrameWithTheLibrarysWords)
{
    const std::string mots = "Shutting down Allegro due to signal #2\r\n";
    demarre_demo(ESSAI, {TEMPS, "FEU_CALE_FIGE=5", "FEU_CALE_EMPREINTE=1"});
    ASSERT_NE(attend_fenetre(ESSAI), 0u);
    ASSERT_TRUE(attend_ligne("fige 5"));
    kill(demo, SIGINT);
    std::this_thread::sleep_for(300ms);
    reprend();
    EXPECT_EQ(fin_demo(10s), CTRL_C);
    EXPECT_EQ(fichier("sortie"), mots);
    std::string journal = fichier("journal");
    BITMAP *page = simule(5);
    char attendu[64];
    std::snprintf(attendu, sizeof attendu, "image 5 %016llx\n", (unsigned long long)empreinte(page));
    destroy_bitmap(page);
    EXPECT_NE(journal.find(attendu), std::string::npos) << journal;
    EXPECT_EQ(journal.find("image 6 "), std::string::npos) << journal;

    // And at any moment of a frame, running flat out.
    std::mt19937 hasard_des_tests(5);
    for (int essai = 0; essai < 5; essai++) {
        SCOPED_TRACE("flat out, try " + std::to_string(essai));
        recommence();
        demarre_demo(FEU);
        ASSERT_NE(attend_fenetre(FEU), 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + hasard_des_tests() % 300));
        ASSERT_EQ(attend(demo, 0ms), -1) << "the program ended by itself";
        kill(demo, SIGINT);
        EXPECT_EQ(fin_demo(10s), CTRL_C);
        EXPECT_EQ(fichier("sortie"), mots);
    }
}

// Until the frames begin, Ctrl-C ends the program at once, the system's
// way, as SIGINT ends the Linux demo then: no frame, no words.
TEST_F(Wine, CtrlCBeforeTheFirstFrameEndsItAtOnce)
{
    demarre_demo(ESSAI, {TEMPS, "FEU_CALE_FIGE=0"});
    ASSERT_NE(attend_fenetre(ESSAI), 0u);
    ASSERT_TRUE(attend_ligne("fige 0"));
    kill(demo, SIGINT);
    EXPECT_EQ(fin_demo(10s), CTRL_C);
    EXPECT_EQ(fichier("sortie"), "");
    EXPECT_EQ(fichier("journal").find("blit screen"), std::string::npos) << fichier("journal");
}

// With no X display at all the library cannot start; the message then
// goes to standard output, with Windows' line end.
TEST_F(Wine, NoDisplayGivesTheMessageAndStatusOne)
{
    std::vector<std::string> env;
    for (const std::string &e : env_vin())
        if (e.rfind("DISPLAY=", 0) != 0)
            env.push_back(e);
    demo = lance({FEU_WINE64, FEU}, env, {"DISPLAY", "WAYLAND_DISPLAY"}, dossier + "/sortie");
    EXPECT_EQ(fin_demo(20s), 1);
    EXPECT_EQ(fichier("sortie"), "Erreur initialisation graphique\r\n");
}

// The mode cannot be had: back to text mode, the message in a box that
// waits for the user, no frame, and status 1 once the box is closed.
TEST_F(Wine, RefusedModeShowsTheMessageBoxAndStatusOneOnceClosed)
{
    demarre_demo(ESSAI, {"FEU_CALE_GFX=1"});
    Window boite = attend_fenetre(ESSAI, true);
    ASSERT_NE(boite, 0u);
    ASSERT_TRUE(attend_ligne("allegro_message Erreur initialisation graphique\n"));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(attend(demo, 0ms), -1) << "ended before the box was closed";
    // Its OK button has the focus.
    xdotool({"mousemove", "--window", std::to_string(boite), "10", "10"});
    appuie("Return");
    EXPECT_EQ(fin_demo(10s), 1);
    EXPECT_EQ(fichier("journal"),
              "set_gfx_mode GFX_AUTODETECT_WINDOWED 800 600 0 0 -> -1\n"
              "set_gfx_mode GFX_TEXT 0 0 0 0 -> 0\n"
              "allegro_message Erreur initialisation graphique\n\n"
              "images 0\n");
}

// Every fade path of the Windows build gives the plain sweep's bytes, and
// the shipped fade takes the widest this processor runs. The paths
// expected are those the processor itself says it runs, asked here.
TEST_F(Wine, EveryFadePathGivesThePlainSweepsBytes)
{
    std::vector<std::string> chemins = {"portable", "sse2"};
    if (__builtin_cpu_supports("avx2"))
        chemins.push_back("avx2");
    demo = lance({FEU_WINE64, FONDU}, env_vin(), {}, dossier + "/sortie");
    EXPECT_EQ(fin_demo(60s), 0);
    std::string sortie = fichier("sortie");
    for (const std::string &c : chemins) {
        int pages = 0;
        for (size_t p = sortie.find(c + ": "); p != std::string::npos; p = sortie.find("\n" + c + ": ", p + 1)) {
            size_t debut = sortie[p] == '\n' ? p + 1 : p;
            std::string ligne = sortie.substr(debut, sortie.find('\n', debut) - debut);
            EXPECT_NE(ligne.find(": 0 bytes differ"), std::string::npos) << ligne;
            pages++;
        }
        EXPECT_EQ(pages, 7) << c << " in:\n" << sortie;
    }
    EXPECT_NE(sortie.find("shipped fade: " + chemins.back() + "\r\n"), std::string::npos) << sortie;
}

namespace {

// On a desktop: a real window manager, openbox, started by the tests.
class WineBureau : public Wine {
protected:
    static void SetUpTestSuite() { demarre_tout(true); }

    // Asks the window manager to close the program's window, as a user would.
    void ferme(const std::string &comment, Window w)
    {
        if (comment == "wmctrl -c") {
            ASSERT_EQ(execute({"wmctrl", "-i", "-c", std::to_string(w)}, {"DISPLAY=" + affichage}), 0);
        } else {
            xdotool({"windowfocus", "--sync", std::to_string(w)});
            xdotool({"key", "alt+F4"});
        }
    }
};

// The icons of an .ico file made of 32-bit bitmaps, as 0xAARRGGBB rows
// from the top, by size.
std::map<int, std::vector<uint32_t>> icones(const std::string &nom)
{
    std::map<int, std::vector<uint32_t>> r;
    std::string d = lit_fichier(nom);
    auto u16 = [&](size_t p) { return (unsigned)(unsigned char)d[p] | (unsigned)(unsigned char)d[p + 1] << 8; };
    auto u32 = [&](size_t p) { return u16(p) | u16(p + 2) << 16; };
    if (d.size() < 6)
        return r;
    for (unsigned k = 0; k < u16(4); k++) {
        size_t e = 6 + 16 * k;
        int taille = (unsigned char)d[e] ? (unsigned char)d[e] : 256;
        size_t debut = u32(e + 12);
        if (d.compare(debut + 1, 3, "PNG") == 0 || u16(debut + 14) != 32)
            continue;
        size_t pixels = debut + u32(debut);
        std::vector<uint32_t> v;
        for (int i = taille - 1; i >= 0; i--)
            for (int j = 0; j < taille; j++)
                v.push_back(u32(pixels + 4 * (i * taille + j)));
        r[taille] = v;
    }
    return r;
}

}  // namespace

// The window has the fire's icon, from the program's resources, and the
// library's title: the program's name.
TEST_F(WineBureau, HasTheFireIconAndTheLibrarysTitle)
{
    demarre_demo(FEU);
    Window w = attend_fenetre(FEU);
    ASSERT_NE(w, 0u);

    char *titre = nullptr;
    ASSERT_TRUE(XFetchName(dpy, w, &titre));
    EXPECT_STREQ(titre, "feu");
    XFree(titre);

    auto attendues = icones(ICONE);
    ASSERT_EQ(attendues.size(), 5u) << ICONE;
    // _NET_WM_ICON: width, height and pixels, for each size given.
    Atom type;
    int format;
    unsigned long n = 0, reste;
    unsigned char *donnees = nullptr;
    ASSERT_EQ(XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_ICON", False), 0, 1 << 20, False,
                                 XA_CARDINAL, &type, &format, &n, &reste, &donnees),
              Success);
    const long *v = reinterpret_cast<const long *>(donnees);
    int vues = 0;
    for (unsigned long p = 0; p + 2 <= n;) {
        int largeur = v[p], hauteur = v[p + 1];
        p += 2;
        ASSERT_LE(p + (unsigned long)largeur * hauteur, n);
        SCOPED_TRACE(std::to_string(largeur) + "x" + std::to_string(hauteur));
        ASSERT_EQ(largeur, hauteur);
        ASSERT_TRUE(attendues.count(largeur));
        const std::vector<uint32_t> &a = attendues[largeur];
        int differents = 0;
        for (int i = 0; i < largeur * hauteur; i++)
            differents += (uint32_t)v[p + i] != a[i];
        EXPECT_EQ(differents, 0);
        p += largeur * hauteur;
        vues++;
    }
    XFree(donnees);
    EXPECT_GT(vues, 0) << "no icon on the window";
    pointe(w);
    quitte();
}

// The window manager's close, asked for while the program is stopped
// inside the blit of frame 5: the frame ends, it is the one shown, and the
// program ends with 0 as after Escape.
TEST_F(WineBureau, CloseEndsAfterTheFrameInWhichItIsHeard)
{
    for (const char *comment : {"wmctrl -c", "Alt+F4"}) {
        SCOPED_TRACE(comment);
        demarre_demo(ESSAI, {TEMPS, "FEU_CALE_FIGE=5", "FEU_CALE_EMPREINTE=1"});
        Window w = attend_fenetre(ESSAI);
        ASSERT_NE(w, 0u);
        ASSERT_TRUE(attend_ligne("fige 5"));
        ferme(comment, w);
        std::this_thread::sleep_for(300ms);
        reprend();
        EXPECT_EQ(fin_demo(10s), 0);

        std::string journal = fichier("journal");
        EXPECT_NE(journal.find("images 5\n"), std::string::npos) << journal;
        BITMAP *page = simule(5);
        char attendu[64];
        std::snprintf(attendu, sizeof attendu, "image 5 %016llx\n", (unsigned long long)empreinte(page));
        EXPECT_NE(journal.find(attendu), std::string::npos) << journal;
        destroy_bitmap(page);
        recommence();
    }
}

// Put behind other windows (here minimized, as when the console is
// clicked to type Ctrl-C in it), the fire goes on, as it does on Linux: the
// library would otherwise pause it there, and Ctrl-C with it.
TEST_F(WineBureau, RunsOnBehindOtherWindowsAndCtrlCEndsItThere)
{
    demarre_demo(ESSAI, {TEMPS, "FEU_CALE_FIGE=5,200"});
    Window w = attend_fenetre(ESSAI);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(attend_ligne("fige 5"));
    xdotool({"windowminimize", "--sync", std::to_string(w)});
    std::this_thread::sleep_for(300ms);
    reprend();
    EXPECT_TRUE(attend_ligne("fige 200")) << "frames stopped behind other windows:\n" << fichier("journal");
    EXPECT_EQ(fenetre(classe_de(ESSAI)), 0u) << "the window is still in front";
    kill(demo, SIGINT);
    std::this_thread::sleep_for(300ms);
    reprend();
    EXPECT_EQ(fin_demo(10s), CTRL_C);
    EXPECT_EQ(fichier("sortie"), "Shutting down Allegro due to signal #2\r\n");
}

// Closed from the window manager while running flat out: status 0 every
// time, and nothing said. The times are printed.
TEST_F(WineBureau, ClosedByTheWindowManagerEndsWithZero)
{
    const int fois = 5;
    for (const char *comment : {"wmctrl -c", "Alt+F4"}) {
        std::vector<double> ms;
        for (int essai = 0; essai < fois; essai++) {
            SCOPED_TRACE(std::string(comment) + ", try " + std::to_string(essai));
            recommence();
            demarre_demo(FEU);
            Window w = attend_fenetre(FEU);
            ASSERT_NE(w, 0u);
            std::this_thread::sleep_for(200ms);
            ASSERT_EQ(attend(demo, 0ms), -1) << "the program ended by itself";
            auto debut = std::chrono::steady_clock::now();
            ferme(comment, w);
            EXPECT_EQ(fin_demo(10s), 0);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count());
            EXPECT_EQ(fichier("sortie"), "");
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%s: %d closes, %.0f ms at least, %.0f ms median, %.0f ms at most\n", comment, fois,
                    ms.front(), ms[ms.size() / 2], ms.back());
    }
}
