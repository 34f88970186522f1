// The real demo in a real X server: Xvfb, keys as XTest events through
// xdotool, pictures read back from the window, exit statuses of the process.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/xpm.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "allegro_sans_ecran.h"
#include "animation.h"
#include "bureau.h"
#include "effect/simulation.h"
#include "effet_allegro.h"
#include "empreinte.h"
#include "icone.xpm"
#include "palette.h"
#include "processus.h"

namespace {

using namespace std::chrono_literals;

const std::string MESSAGE = "Erreur initialisation graphique\n";

// The clock the interposer gives the demo, hence its seed.
const long GRAINE = 1765000000;
const std::string TEMPS = "FEU_CALE_TEMPS=" + std::to_string(GRAINE);

// The page the demo shows after so many frames from GRAINE, Enter down from
// frame entree_de on (counted from 0). The caller destroys it.
BITMAP *simule(int images, int entree_de = 1 << 30)
{
    BITMAP *page = demarre((unsigned)GRAINE);
    for (int f = 0; f < images; f++)
        image(page, f >= entree_de);
    return page;
}

// One screenshot of the window, as 0xRRGGBB per pixel.
struct Image {
    int largeur = 0, hauteur = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int ligne, int colonne) const { return pixels[ligne * largeur + colonne]; }
};

class Fenetre : public ::testing::Test {
protected:
    static pid_t xvfb;
    static std::string affichage;
    static Display *dpy;
    static std::string panne;  // why there is no server, in its own words

    pid_t demo = 0;
    std::string dossier;  // this test's files

    static void SetUpTestSuite() { demarre_xvfb("800x600x24"); }

    // Nothing here may fail a test: a failure in the suite's set-up makes
    // Google Test skip the tests, and ctest counts a skip as a pass. Each
    // test fails in its own SetUp instead, with the reason.
    static void demarre_xvfb(const std::string &ecran)
    {
        panne.clear();
        dpy = nullptr;
        char modele[] = "/tmp/feu-xvfb-XXXXXX";
        if (!mkdtemp(modele)) {
            panne = "no folder for the server's messages";
            return;
        }
        std::string journal = std::string(modele) + "/xvfb";
        int tube[2];
        if (pipe(tube) != 0) {
            panne = "no pipe for the display number";
            return;
        }
        fcntl(tube[0], F_SETFD, FD_CLOEXEC);
        xvfb = lance({"Xvfb", "-displayfd", std::to_string(tube[1]), "-screen", "0", ecran,
                      "-nolisten", "tcp", "-noreset"},
                     {}, {}, journal);
        close(tube[1]);
        pollfd p{tube[0], POLLIN, 0};
        std::string numero;
        char c;
        while (poll(&p, 1, 10000) > 0 && read(tube[0], &c, 1) == 1 && c != '\n')
            numero += c;
        close(tube[0]);
        if (!numero.empty()) {
            affichage = ":" + numero;
            dpy = XOpenDisplay(affichage.c_str());
        }
        if (!dpy) {
            int statut = attend(xvfb, 1s);
            if (statut == -1)
                tue(xvfb);
            xvfb = 0;
            panne = "Xvfb did not start (" +
                    (numero.empty() ? std::string("it gave no display number")
                                    : "display " + affichage + " could not be opened") +
                    (statut != -1 && WIFEXITED(statut) ? ", exit status " + std::to_string(WEXITSTATUS(statut))
                                                       : std::string()) +
                    "). It said:\n" + lit_fichier(journal);
        }
        std::filesystem::remove_all(modele);
    }

    static void TearDownTestSuite()
    {
        if (dpy)
            XCloseDisplay(dpy);
        dpy = nullptr;
        // Politely, so that the server removes its socket and lock file.
        if (xvfb) {
            EXPECT_NE(arrete(xvfb), -1) << "Xvfb had to be killed";
        }
        xvfb = 0;
        // No demo, server or helper of ours may be left, running or not reaped.
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child process is left behind";
        EXPECT_EQ(errno, ECHILD);
    }

    void SetUp() override
    {
        ASSERT_TRUE(panne.empty()) << panne;
        ASSERT_NE(dpy, nullptr);
        char modele[] = "/tmp/feu-test-XXXXXX";
        ASSERT_NE(mkdtemp(modele), nullptr);
        dossier = modele;
    }

    void TearDown() override
    {
        tue(demo);
        demo = 0;
        // The next test must not find this window.
        if (dpy)
            jusqua(5s, [] { return !fenetre(); });
        if (!dossier.empty())
            std::filesystem::remove_all(dossier);
        dossier.clear();
    }

    // A fresh start for the next case of a table.
    void recommence()
    {
        TearDown();
        SetUp();
    }

    // Starts the demo on our display, with the stand-in xmessage first in
    // PATH and the interposer preloaded when cale is true.
    void demarre_demo(std::vector<std::string> env, bool cale = false,
                      std::vector<std::string> devant = {})
    {
        env.push_back("DISPLAY=" + affichage);
        env.push_back(std::string("PATH=") + FEU_FAUX + ":" + getenv("PATH"));
        env.push_back("FEU_XMESSAGE_JOURNAL=" + dossier + "/xmessage");
        if (cale) {
            env.push_back(std::string("LD_PRELOAD=") + FEU_CALE);
            env.push_back("FEU_CALE_JOURNAL=" + dossier + "/journal");
        }
        devant.push_back(FEU_EXE);
        demo = lance(devant, env, {}, dossier + "/sortie");
    }

    // Waits for the demo to end; returns its exit code, or -1.
    int fin_demo(std::chrono::seconds delai)
    {
        int statut = attend(demo, delai);
        if (statut == -1)
            return -1;
        demo = 0;
        return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
    }

    // The demo's window, known by its class, wherever a window manager has
    // put it. 0 while there is none on screen.
    static Window fenetre()
    {
        XSync(dpy, False);
        XErrorHandler avant = XSetErrorHandler(disparue);
        Window w = cherche(DefaultRootWindow(dpy));
        XSetErrorHandler(avant);
        return w;
    }

    // Windows come and go during the walk (a frame the window manager takes
    // down, a demo that ends): one gone is not ours. Xlib's own handler
    // would end the test process. Every request of the walk waits for its
    // reply, so its errors come while this handler is in place.
    static int disparue(Display *, XErrorEvent *e)
    {
        if (e->error_code != BadWindow)
            ADD_FAILURE() << "X error " << (int)e->error_code << " on request " << (int)e->request_code;
        return 0;
    }

    static Window cherche(Window w)
    {
        XClassHint classe;
        if (XGetClassHint(dpy, w, &classe)) {
            bool nous = std::string(classe.res_class) == BUREAU_CLASSE;
            XFree(classe.res_name);
            XFree(classe.res_class);
            XWindowAttributes a;
            if (nous && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable)
                return w;
        }
        Window racine, parent, *enfants = nullptr;
        unsigned n = 0;
        Window trouvee = 0;
        if (XQueryTree(dpy, w, &racine, &parent, &enfants, &n)) {
            for (unsigned i = 0; i < n && !trouvee; i++)
                trouvee = cherche(enfants[i]);
            XFree(enfants);
        }
        return trouvee;
    }

    Window attend_fenetre()
    {
        Window w = 0;
        if (jusqua(10s, [&] { return (w = fenetre()) != 0; }))
            return w;
        bool fini = attend(demo, 0ms) != -1;
        if (fini)
            demo = 0;
        ADD_FAILURE() << "no window within 10 s; the demo " << (fini ? "has ended" : "runs")
                      << " and said:\n" << fichier("sortie");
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
        // On a palette screen a pixel is an entry of the window's colormap.
        std::vector<uint32_t> table;
        if (a.visual->c_class == PseudoColor) {
            std::vector<XColor> c(a.visual->map_entries);
            for (size_t k = 0; k < c.size(); k++)
                c[k].pixel = k;
            XQueryColors(dpy, a.colormap, c.data(), c.size());
            for (const XColor &k : c)
                table.push_back((k.red >> 8) << 16 | (k.green >> 8) << 8 | k.blue >> 8);
        }
        for (int i = 0; i < a.height; i++)
            for (int j = 0; j < a.width; j++) {
                unsigned long p = XGetPixel(x, j, i);
                if (!table.empty()) {
                    im.pixels.push_back(table[p]);
                    continue;
                }
                uint32_t r = (p & x->red_mask) >> __builtin_ctzl(x->red_mask);
                uint32_t g = (p & x->green_mask) >> __builtin_ctzl(x->green_mask);
                uint32_t b = (p & x->blue_mask) >> __builtin_ctzl(x->blue_mask);
                im.pixels.push_back(r << 16 | g << 8 | b);
            }
        XDestroyImage(x);
        return im;
    }

    // Holds a key for a while, as a person would: a tap shorter than a
    // frame could be missed.
    void appuie(const std::string &nom, std::chrono::milliseconds duree = 300ms)
    {
        touche(nom, true);
        std::this_thread::sleep_for(duree);
        touche(nom, false);
    }

    // Presses or releases a key, as a real X key event.
    void touche(const std::string &nom, bool bas)
    {
        ASSERT_EQ(execute({"xdotool", bas ? "keydown" : "keyup", nom}, {"DISPLAY=" + affichage}), 0);
    }

    // Puts a key down while the demo is stopped by the interposer, then lets
    // it go on once the library's own thread has had time to see the key.
    void reprend_avec(const std::string &nom)
    {
        touche(nom, true);
        std::this_thread::sleep_for(300ms);
        kill(demo, SIGUSR1);
    }

    // Waits for the interposer's journal to hold this line.
    bool attend_ligne(const std::string &ligne, std::chrono::seconds delai = 10s)
    {
        return jusqua(delai, [&] { return fichier("journal").find(ligne + "\n") != std::string::npos; });
    }

    // Pixels of the window that differ from the page in its palette colours.
    // The frame may still be on its way to the server: look again for a while.
    static int ecarts(Window w, BITMAP *page, Image &im)
    {
        // Allegro widens 6-bit components to 8 bits through this table.
        return ecarts(w, im, [&](int i, int j) {
            const RGB &c = pal[page->line[i][j]];
            return (uint32_t)(_rgb_scale_6[c.r] << 16 | _rgb_scale_6[c.g] << 8 | _rgb_scale_6[c.b]);
        });
    }

    // Pixels of the window that differ from attendu(row, column), 0xRRGGBB.
    template <class Attendu>
    static int ecarts(Window w, Image &im, Attendu attendu)
    {
        int differents = -1;
        jusqua(5s, [&] {
            im = capture(w);
            if (im.largeur != 800 || im.hauteur != 600)
                return false;
            differents = 0;
            for (int i = 0; i < 600; i++)
                for (int j = 0; j < 800; j++)
                    differents += im.at(i, j) != attendu(i, j);
            return differents == 0;
        });
        return differents;
    }

    void quitte()
    {
        appuie("Escape");
        EXPECT_EQ(fin_demo(5s), 0);
    }

    std::string fichier(const std::string &nom) { return lit_fichier(dossier + "/" + nom); }

    // The demo takes SIGTERM over just before its first frame: has it?
    bool images_commencees()
    {
        std::optional<unsigned long long> captes = signaux(demo, "SigCgt");
        return captes && (*captes >> (SIGTERM - 1) & 1);
    }
};

pid_t Fenetre::xvfb = 0;
std::string Fenetre::affichage;
Display *Fenetre::dpy = nullptr;
std::string Fenetre::panne;

int allumes(const Image &im, int ligne_de, int ligne_a)
{
    int n = 0;
    for (int i = ligne_de; i < ligne_a; i++)
        for (int j = 0; j < im.largeur; j++)
            n += im.at(i, j) != 0;
    return n;
}

}  // namespace

TEST_F(Fenetre, OpensAnEightHundredBySixHundredWindowAndEscapeEndsWithZero)
{
    demarre_demo({});
    Window w = attend_fenetre();
    ASSERT_NE(w, 0u);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy, w, &a));
    EXPECT_EQ(a.width, 800);
    EXPECT_EQ(a.height, 600);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(attend(demo, 0ms), -1) << "the demo ended by itself";
    quitte();
}

// With the clock pinned the seed is known, and with the demo stopped after
// its Nth frame the window must show exactly the page a headless run of the
// same frames gives, every pixel in its palette colour.
TEST_F(Fenetre, ShowsExactlyTheFramesOfAHeadlessRun)
{
    // How far the burst can have gone: up, down, sideways, and its size.
    struct Cas { int images, haut, bas, cote, chauds_min; };
    for (const Cas &cas : {Cas{1, 5, 5, 5, 20}, Cas{40, 40, 180, 110, 500}}) {
        SCOPED_TRACE("after " + std::to_string(cas.images) + " frames");
        demarre_demo({TEMPS, "FEU_CALE_FIGE=" + std::to_string(cas.images)}, true);
        Window w = attend_fenetre();
        ASSERT_NE(w, 0u);
        ASSERT_TRUE(attend_ligne("fige " + std::to_string(cas.images)));

        BITMAP *page = simule(cas.images);
        Image im;
        EXPECT_EQ(ecarts(w, page, im), 0);
        destroy_bitmap(page);

        // Fire colours around the burst and black everywhere else.
        int chauds = 0, loin = 0;
        for (int i = 0; i < 600; i++)
            for (int j = 0; j < 800; j++) {
                if (!im.at(i, j))
                    continue;
                if (i < 300 - cas.haut || i > 300 + cas.bas || std::abs(j - 400) > cas.cote)
                    loin++;
                else
                    chauds += (im.at(i, j) & 0x00ff00) != 0;
            }
        EXPECT_EQ(loin, 0);
        EXPECT_GT(chauds, cas.chauds_min);
        recommence();
    }
}

// feu-film's frame k is the window after frame k: run both from the pinned
// seed, the demo stopped at frame k (Enter put down after frame 10 in the
// second case, so that frames 11 to 15 throw bursts), and compare every
// pixel of the window with the last frame of the animation.
TEST_F(Fenetre, FilmFrameIsTheWindowAtTheSameFrame)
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
            ASSERT_TRUE(attend_ligne("fige 10"));
            reprend_avec("Return");
        }
        ASSERT_TRUE(attend_ligne("fige " + std::to_string(c.images)));
        const std::vector<uint32_t> &derniere = a.images.back();
        Image im;
        EXPECT_EQ(ecarts(w, im, [&](int i, int j) { return derniere[i * 800 + j]; }), 0);
        if (*c.entree)
            touche("Return", false);
        recommence();
    }
}

// Stopped after frame 10, the key goes down; frames 11 to 15 then run with
// the key table showing it. Enter must throw a burst at the top of each of
// them, drawing the row before the column; the keypad's Enter nothing.
TEST_F(Fenetre, HeldEnterThrowsABurstAtTheTopOfEveryFrame)
{
    struct Cas { const char *touche; bool burst; };
    for (const Cas &cas : {Cas{"Return", true}, Cas{"KP_Enter", false}}) {
        SCOPED_TRACE(cas.touche);
        demarre_demo({TEMPS, "FEU_CALE_FIGE=10,15"}, true);
        Window w = attend_fenetre();
        ASSERT_NE(w, 0u);
        ASSERT_TRUE(attend_ligne("fige 10"));
        reprend_avec(cas.touche);
        ASSERT_TRUE(attend_ligne("fige 15"));

        BITMAP *page = simule(15, cas.burst ? 10 : 15);
        Image im;
        EXPECT_EQ(ecarts(w, page, im), 0);
        destroy_bitmap(page);
        touche(cas.touche, false);
        recommence();
    }
}

// The interposer stops the demo inside the blit of a frame, so a key that
// goes down then is first read by the Escape test of that same frame, and by
// the Enter test of the next; stopped at "frame 0", the demo has made its
// page and not yet begun the first frame. Escape still lets the frame it is
// seen in be moved, faded and shown, the first one too; and a frame with
// both keys down throws its burst, shows it, and ends.
TEST_F(Fenetre, EscapeEndsAfterTheFrameInWhichItIsSeen)
{
    struct Appui { int image; const char *touche; };
    struct Cas { std::vector<Appui> appuis; int images; int entree_de; };
    const Cas cas[] = {
        {{{0, "Escape"}}, 1, 1 << 30},
        {{{1, "Escape"}}, 1, 1 << 30},
        {{{2, "Return"}, {3, "Escape"}}, 3, 2},
    };
    for (const Cas &c : cas) {
        std::string figes;
        for (const Appui &a : c.appuis)
            figes += (figes.empty() ? "" : ",") + std::to_string(a.image);
        SCOPED_TRACE("keys down after frames " + figes + ", ends after frame " + std::to_string(c.images));
        demarre_demo({TEMPS, "FEU_CALE_FIGE=" + figes, "FEU_CALE_EMPREINTE=1"}, true);
        ASSERT_NE(attend_fenetre(), 0u);
        for (const Appui &a : c.appuis) {
            ASSERT_TRUE(attend_ligne("fige " + std::to_string(a.image)));
            reprend_avec(a.touche);
        }
        EXPECT_EQ(fin_demo(5s), 0);
        for (const Appui &a : c.appuis)
            touche(a.touche, false);

        std::string journal = fichier("journal");
        EXPECT_NE(journal.find("images " + std::to_string(c.images) + "\n"), std::string::npos)
            << journal;
        BITMAP *page = simule(c.images, c.entree_de);
        char attendu[64];
        std::snprintf(attendu, sizeof attendu, "image %d %016llx\n", c.images,
                      (unsigned long long)empreinte(page));
        EXPECT_NE(journal.find(attendu), std::string::npos) << journal;
        destroy_bitmap(page);
        recommence();
    }
}

// The same on a screen of 256 colours, where the palette is the window's
// own colormap and no colour conversion takes place.
class FenetrePalette : public Fenetre {
protected:
    static void SetUpTestSuite() { demarre_xvfb("800x600x8"); }
};

TEST_F(FenetrePalette, ShowsExactlyTheFramesOfAHeadlessRun)
{
    demarre_demo({TEMPS, "FEU_CALE_FIGE=40"}, true);
    Window w = attend_fenetre();
    ASSERT_NE(w, 0u);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy, w, &a));
    EXPECT_EQ(a.depth, 8);
    ASSERT_TRUE(attend_ligne("fige 40"));
    BITMAP *page = simule(40);
    Image im;
    EXPECT_EQ(ecarts(w, page, im), 0);
    destroy_bitmap(page);
}

// Particles from the centre never rise above row 267, so heat higher up can
// only come from bursts thrown elsewhere. The keypad's Enter is another key.
TEST_F(Fenetre, MainEnterThrowsBurstsElsewhereKeypadEnterDoesNot)
{
    struct Cas { const char *touche; bool ailleurs; };
    for (const Cas &cas : {Cas{"Return", true}, Cas{"KP_Enter", false}}) {
        SCOPED_TRACE(cas.touche);
        demarre_demo({});
        Window w = attend_fenetre();
        ASSERT_NE(w, 0u);
        std::this_thread::sleep_for(300ms);
        touche(cas.touche, true);
        std::this_thread::sleep_for(400ms);
        Image im = capture(w);
        touche(cas.touche, false);

        int hauts = allumes(im, 0, 250);
        if (cas.ailleurs)
            EXPECT_GT(hauts, 0);
        else
            EXPECT_EQ(hauts, 0);
        EXPECT_GT(allumes(im, 250, 600), 0);
        // Nothing is ever plotted there, and the fade never writes there.
        for (int i = 0; i < 600; i++)
            for (int j : {0, 799})
                ASSERT_EQ(im.at(i, j), 0u) << i << "," << j;
        for (int i : {0, 599})
            for (int j = 0; j < 800; j++)
                ASSERT_EQ(im.at(i, j), 0u) << i << "," << j;
        quitte();
        recommence();
    }
}

// Ended from outside at any moment of a frame: by the signals of kill and
// Ctrl-C, by the X server dropping the connection, or both at once, as when
// a session ends. Most of a frame is spent inside the library's copy to the
// window, where a signal used to make the library abort without a word, and
// a connection lost while the library was shutting down used to hang; each
// way is tried several times.
TEST_F(Fenetre, EndsPromptlyWithTheLibrarysMessageWhenKilledFromOutside)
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
            demarre_demo({});
            Window w = attend_fenetre();
            ASSERT_NE(w, 0u);
            // Before that a signal ends it at once, without a word.
            ASSERT_TRUE(jusqua(10s, [&] { return images_commencees(); })) << "no frame within 10 s";
            std::this_thread::sleep_for(std::chrono::milliseconds(100 + hasard_des_tests() % 300));
            ASSERT_EQ(attend(demo, 0ms), -1) << "the demo ended by itself";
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
            int statut = attend(demo, 1s);
            ASSERT_NE(statut, -1) << "still running a second later";
            demo = 0;
            std::string sortie = fichier("sortie");
            bool fin = (c.signal && par_signal(statut, c.signal, sortie)) ||
                       (c.coupe == windowkill && par_xlib(statut, sortie)) ||
                       (c.coupe == detruite && par_erreur(statut, sortie));
            EXPECT_TRUE(fin) << "wait status " << statut << ", said:\n" << sortie;
        }
    }
}

// What the demo does with each signal, read from the kernel while the
// interposer holds it: with its page made and no frame begun, SIGTERM and
// SIGINT still have their default action, so that they end it at once;
// from the first frame on they are caught, to be acted on between frames.
// SIGPIPE is ignored throughout: a write to a lost connection must reach
// Xlib as an error, which a read finding the end may not do first.
TEST_F(Fenetre, TakesSigtermAndSigintOverOnlyOnceItsFramesBegin)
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

// The real program under valgrind's memcheck: start-up, 100 frames with
// Enter held, 200 without, Escape. The fade is the one this processor runs;
// the sanitizer build checks every path.
TEST_F(Fenetre, ValgrindFindsNoErrorInTheRealProgram)
{
    std::string rapport = dossier + "/valgrind";
    demarre_demo({"FEU_CALE_FIGE=100,300"}, true,
                 {"valgrind", "--error-exitcode=99", "--leak-check=full",
                  "--show-leak-kinds=definite,indirect", "--errors-for-leak-kinds=definite,indirect",
                  "--log-file=" + rapport});
    ASSERT_TRUE(attend_ligne("blit screen 0 0 0 0 800 600", 60s)) << fichier("sortie");
    touche("Return", true);
    ASSERT_TRUE(attend_ligne("fige 100", 120s));
    touche("Return", false);
    std::this_thread::sleep_for(300ms);
    kill(demo, SIGUSR1);
    ASSERT_TRUE(attend_ligne("fige 300", 120s));
    reprend_avec("Escape");
    int code = fin_demo(60s);
    touche("Escape", false);
    std::string r = lit_fichier(rapport);
    EXPECT_EQ(code, 0) << r;
    EXPECT_TRUE(attend_ligne("images 300"));
    EXPECT_NE(r.find("ERROR SUMMARY: 0 errors from 0 contexts"), std::string::npos) << r;
    EXPECT_NE(r.find("definitely lost: 0 bytes"), std::string::npos) << r;
}

// With no display at all the library cannot start; the message then goes
// to standard output.
TEST_F(Fenetre, NoDisplayGivesTheMessageAndStatusOne)
{
    demo = lance({FEU_EXE}, {}, {"DISPLAY", "WAYLAND_DISPLAY"}, dossier + "/sortie");
    EXPECT_EQ(fin_demo(10s), 1);
    EXPECT_EQ(fichier("sortie"), MESSAGE);
}

struct Echec {
    const char *variable;
    const char *message;
    const char *journal;  // the program's calls, in order
};

// The mode or the page cannot be had: back to text mode, one message in
// xmessage, status 1, and no frame.
TEST_F(Fenetre, FailuresGiveTheMessageAndStatusOneAndNoFrame)
{
    const Echec cas[] = {
        {"FEU_CALE_GFX=1", "Erreur initialisation graphique\n",
         "set_gfx_mode GFX_AUTODETECT_WINDOWED 800 600 0 0 -> -1\n"
         "set_gfx_mode GFX_TEXT 0 0 0 0 -> 0\n"
         "images 0\n"},
        {"FEU_CALE_PAGE=1", "Erreur allocation page\n",
         "set_gfx_mode GFX_AUTODETECT_WINDOWED 800 600 0 0 -> 0\n"
         "set_palette\n"
         "create_bitmap 800 600 -> NULL\n"
         "set_gfx_mode GFX_TEXT 0 0 0 0 -> 0\n"
         "images 0\n"},
    };
    for (const Echec &c : cas) {
        SCOPED_TRACE(c.variable);
        demarre_demo({c.variable}, true);
        EXPECT_EQ(fin_demo(10s), 1);
        EXPECT_EQ(fichier("journal"), c.journal);
        // The stand-in writes the text, then its end mark: the text ends with
        // a line break.
        std::string xmessage = fichier("xmessage");
        std::string fin = std::string(c.message) + "\n--fin--\n";
        ASSERT_GE(xmessage.size(), fin.size());
        EXPECT_EQ(xmessage.substr(xmessage.size() - fin.size()), fin);
        EXPECT_EQ(xmessage.find("--fin--"), xmessage.size() - 8) << "shown more than once";
        recommence();
    }
}

namespace {

// On a desktop: a real window manager, openbox, started by the tests.
class FenetreBureau : public Fenetre {
protected:
    static pid_t gestionnaire;
    static std::string pret;  // the file openbox makes once it has started

    // openbox names itself on the root window before it is done starting,
    // and a window mapped in between can be lost to it: the demo's then
    // waits for ever. What openbox runs once started is the sign.
    static void SetUpTestSuite()
    {
        demarre_xvfb("800x600x24");
        if (!panne.empty())
            return;
        char modele[] = "/tmp/feu-openbox-XXXXXX";
        if (!mkdtemp(modele)) {
            panne = "no folder for openbox's sign";
            return;
        }
        pret = std::string(modele) + "/pret";
        gestionnaire = lance({"openbox", "--sm-disable", "--startup", "touch " + pret}, {"DISPLAY=" + affichage},
                             {}, "/dev/null");
        if (!jusqua(20s, [] { return std::filesystem::exists(pret); }))
            panne = "openbox did not finish starting within 20 s";
    }

    static void TearDownTestSuite()
    {
        if (gestionnaire) {
            EXPECT_NE(arrete(gestionnaire), -1) << "openbox had to be killed";
        }
        gestionnaire = 0;
        if (!pret.empty())
            std::filesystem::remove_all(std::filesystem::path(pret).parent_path());
        Fenetre::TearDownTestSuite();
    }

    // Asks the window manager to close the demo's window, as a user would.
    void ferme(const std::string &comment, Window w)
    {
        std::vector<std::string> env = {"DISPLAY=" + affichage};
        if (comment == "wmctrl -c") {
            ASSERT_EQ(execute({"wmctrl", "-i", "-c", std::to_string(w)}, env), 0);
        } else {
            // openbox closes the window it holds as active, which it says on
            // the root window once it has seen the focus come.
            ASSERT_EQ(execute({"xdotool", "windowfocus", "--sync", std::to_string(w)}, env), 0);
            ASSERT_TRUE(jusqua(10s, [&] { return actif() == w; })) << "openbox never made the window active";
            ASSERT_EQ(execute({"xdotool", "key", "alt+F4"}, env), 0);
        }
    }

    // _NET_ACTIVE_WINDOW: the window the window manager holds as active.
    static Window actif()
    {
        Atom nom = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), type;
        int format;
        unsigned long n, reste;
        unsigned char *valeur = nullptr;
        Window w = 0;
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), nom, 0, 1, False, XA_WINDOW, &type, &format, &n,
                               &reste, &valeur) == Success &&
            valeur && n == 1 && format == 32)
            w = *(Window *)valeur;
        if (valeur)
            XFree(valeur);
        return w;
    }
};

pid_t FenetreBureau::gestionnaire = 0;
std::string FenetreBureau::pret;

}  // namespace

// Taskbars group windows by class and desktop entries name it: the demo's is
// its own, and so is its icon, the one built from src/icone.xpm. The title
// stays the library's: the program's name.
TEST_F(FenetreBureau, HasItsOwnClassAndIconAndTheLibrarysTitle)
{
    demarre_demo({});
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
    quitte();
}

// The window manager's close, asked for while the demo is stopped inside the
// blit of frame 5: the frame ends, it is the one shown, and the demo ends
// with 0 as after Escape.
TEST_F(FenetreBureau, CloseEndsAfterTheFrameInWhichItIsHeard)
{
    for (const char *comment : {"wmctrl -c", "Alt+F4"}) {
        SCOPED_TRACE(comment);
        demarre_demo({TEMPS, "FEU_CALE_FIGE=5", "FEU_CALE_EMPREINTE=1"}, true);
        Window w = attend_fenetre();
        ASSERT_NE(w, 0u);
        ASSERT_TRUE(attend_ligne("fige 5"));
        ferme(comment, w);
        std::this_thread::sleep_for(300ms);
        kill(demo, SIGUSR1);
        EXPECT_EQ(fin_demo(5s), 0);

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

// Closed from the window manager while running flat out: gone within a
// second of the request reaching the demo, status 0, every time. The way
// there is xdotool's, the X server's and the window manager's; with every
// core busy it took up to 0.6 s, and on a busier machine the way and the
// shutdown together passed the second while the shutdown alone stayed
// short. The interposer notes the request as it arrives, and the second
// runs from then. Both times are printed.
TEST_F(FenetreBureau, ClosedByTheWindowManagerEndsWithinASecond)
{
    const int fois = 10;
    using ms = std::chrono::duration<double, std::milli>;
    for (const char *comment : {"wmctrl -c", "Alt+F4"}) {
        std::vector<double> arrivees, fins;
        for (int essai = 0; essai < fois; essai++) {
            SCOPED_TRACE(std::string(comment) + ", try " + std::to_string(essai));
            recommence();
            demarre_demo({}, true);
            Window w = attend_fenetre();
            ASSERT_NE(w, 0u);
            std::this_thread::sleep_for(200ms);
            ASSERT_EQ(attend(demo, 0ms), -1) << "the demo ended by itself";
            auto debut = std::chrono::steady_clock::now();
            ferme(comment, w);
            ASSERT_TRUE(attend_ligne("fermeture")) << "the close request never reached the demo";
            auto recue = std::chrono::steady_clock::now();
            int statut = attend(demo, 1s);
            ASSERT_NE(statut, -1) << "still running a second after the close request reached it";
            demo = 0;
            arrivees.push_back(ms(recue - debut).count());
            fins.push_back(ms(std::chrono::steady_clock::now() - recue).count());
            EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "wait status " << statut;
            EXPECT_EQ(fichier("sortie"), "");
        }
        for (auto *t : {&arrivees, &fins})
            std::sort(t->begin(), t->end());
        std::printf("%s: %d closes; the request reached the demo in %.0f ms at least, %.0f ms median, "
                    "%.0f ms at most; it ended %.0f, %.0f, %.0f ms after\n",
                    comment, fois, arrivees.front(), arrivees[fois / 2], arrivees.back(), fins.front(),
                    fins[fois / 2], fins.back());
    }
}

namespace {

// Under a window manager of the tests' own that maps nothing: the demo waits
// inside set_gfx_mode for its window to show, for ever.
class FenetreJamaisMontree : public Fenetre {
protected:
    static pid_t gestionnaire;
    static std::string dit;  // what the window manager says

    static void SetUpTestSuite()
    {
        demarre_xvfb("800x600x24");
        if (!panne.empty())
            return;
        char modele[] = "/tmp/feu-muet-XXXXXX";
        if (!mkdtemp(modele)) {
            panne = "no folder for the window manager's words";
            return;
        }
        dit = std::string(modele) + "/dit";
        gestionnaire = lance({FEU_MUET}, {"DISPLAY=" + affichage}, {}, dit);
        if (!jusqua(10s, [] { return lit_fichier(dit).find("pret\n") != std::string::npos; }))
            panne = "the window manager that maps nothing did not start. It said:\n" + lit_fichier(dit);
    }

    static void TearDownTestSuite()
    {
        if (gestionnaire) {
            EXPECT_NE(arrete(gestionnaire), -1) << "the window manager had to be killed";
        }
        gestionnaire = 0;
        if (!dit.empty())
            std::filesystem::remove_all(std::filesystem::path(dit).parent_path());
        Fenetre::TearDownTestSuite();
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

pid_t FenetreJamaisMontree::gestionnaire = 0;
std::string FenetreJamaisMontree::dit;

}  // namespace

// Kill and Ctrl-C end the demo before its frames begin too, at once and by
// the signal, as they would a program that had no handler for them: here
// while its window waits to be mapped.
TEST_F(FenetreJamaisMontree, SigtermOrSigintEndsItAtOnceWhileItWaitsForItsWindow)
{
    for (int s : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(s));
        int avant = demandes();
        demarre_demo({}, true);
        ASSERT_TRUE(jusqua(10s, [&] { return demandes() > avant; })) << "the demo never asked for its window";
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(attend(demo, 0ms), -1) << "the demo ended by itself; it said:\n" << fichier("sortie");
        EXPECT_EQ(fichier("journal").find("set_gfx_mode"), std::string::npos) << "the mode was set unmapped";
        kill(demo, s);
        int statut = attend(demo, 1s);
        ASSERT_NE(statut, -1) << "still running a second later";
        demo = 0;
        EXPECT_TRUE(WIFSIGNALED(statut) && WTERMSIG(statut) == s) << "wait status " << statut;
        EXPECT_EQ(fichier("sortie"), "");
        recommence();
    }
}
