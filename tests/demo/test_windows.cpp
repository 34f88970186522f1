// The Windows build under Wine, in a real X server: the tests every
// platform shares (test_fenetre.cpp) over this one, and what only Windows
// has: the fade paths of its build, its icon resource, the message box,
// and the fire going on behind other windows. Wine runs in a prefix of its
// own in the tests' folder, its server kept running for a suite and killed
// after it; nothing of it may be left, process or file.
#include "harness.h"

#include <X11/Xatom.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <signal.h>
#include <sys/wait.h>
#include <thread>

#include "wine.h"

namespace {

using namespace std::chrono_literals;

// The shipped program, and the same sources built with the test hooks.
const std::string FEU = std::string(FEU_WINDOWS) + "/feu.exe";
const std::string ESSAI = std::string(FEU_WINDOWS) + "/feu/tests/windows/feu-essai.exe";
const std::string FONDU = std::string(FEU_WINDOWS) + "/feu/tests/windows/fondu-essai.exe";
const std::string ICONE = std::string(FEU_WINDOWS) + "/feu/feu.ico";

// The status Windows gives a console program ended by Ctrl-C, as Wine
// hands it to Linux: its low byte.
const int CTRL_C = 0xC000013A & 0xff;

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

// The programs under Wine's 64-bit loader, the hooks' files named the
// Windows way (Z: is the root), let go by a file.
struct PlateformeWine : Plateforme {
    // A screen larger than the window: on one of 800x600 the window and its
    // frame do not fit, and the library refuses the mode. Wine makes other
    // windows of the program's class: its own is the one of the page's size.
    PlateformeWine() : Plateforme("wine", "1024x768x24", "\r\n", Taille::page, 5, false) {}

    std::string prepare(std::string &racine) override
    {
        for (const std::string &p : {FEU, ESSAI, FONDU})
            if (!std::filesystem::exists(p))
                return p + " is missing: build it first with sh scripts/windows.sh";
        if (vin.dossier.empty()) {
            std::string panne = vin_dossier(vin);
            if (!panne.empty())
                return panne;
            std::atexit(acheve);
        }
        racine = vin.dossier;
        return "";
    }

    std::string demarre(const std::string &affichage) override
    {
        vin.affichage = affichage;
        std::string panne = vin_demarre(vin);
        if (panne.empty() && !vin_terminal(vin))
            panne = "no terminal for the programs";
        return panne;
    }

    // Every Wine process of the prefix, the server last.
    std::string arrete() override
    {
        std::string r = vin_arrete(vin);
        vin.affichage.clear();
        return r;
    }

    // Started from a console, as a user starts it to end it by Ctrl-C.
    int entree() override { return vin.terminal; }

    std::vector<std::string> commande(bool cale) override { return {FEU_WINE64, cale ? ESSAI : FEU}; }

    std::vector<std::string> env(const Harness &b, bool) override
    {
        std::vector<std::string> e = vin_env(vin);
        e.push_back("FEU_CALE_JOURNAL=Z:" + b.dossier + "/journal");
        e.push_back("FEU_CALE_REPRISE=Z:" + b.dossier + "/reprise");
        e.push_back("FEU_CALE_PAUSE=Z:" + b.dossier + "/pause");
        return e;
    }

    // Wine names a program's windows after its file.
    std::string classe(bool cale) override { return std::filesystem::path(cale ? ESSAI : FEU).filename(); }

    void reprend(Harness &b) override { std::ofstream(b.dossier + "/reprise").put('\n'); }
    bool par_ctrl_c(int statut) override { return WIFEXITED(statut) && WEXITSTATUS(statut) == CTRL_C; }

    // A box that waits for the user; the program runs until it is closed.
    void repond_message(Harness &b, const std::string &message) override
    {
        Window boite = b.attend_fenetre(true);
        ASSERT_NE(boite, 0u);
        ASSERT_TRUE(b.attend_ligne("allegro_message " + message));
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(b.statut_demo(0ms), -1) << "ended before the box was closed";
        // Its OK button has the focus.
        b.xdotool({"mousemove", "--window", std::to_string(boite), "10", "10"});
        b.appuie("Return");
    }
};

PlateformeWine wine;

class Wine : public Harness {
public:
    static void SetUpTestSuite() { demarre_tout(wine, Bureau::aucun); }
    static void TearDownTestSuite() { arrete_tout(); }
};

class WineBureau : public Wine {
public:
    static void SetUpTestSuite() { demarre_tout(wine, Bureau::openbox); }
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

INSTANTIATE_TEST_SUITE_P(Wine, Fenetre, ::testing::Values(&wine));
INSTANTIATE_TEST_SUITE_P(Wine, FenetreBureau, ::testing::Values(&wine));

// Every fade path of the Windows build gives the plain sweep's bytes, and
// the shipped fade takes the widest this processor runs. The paths
// expected are those the processor itself says it runs, asked here.
TEST_F(Wine, EveryFadePathGivesThePlainSweepsBytes)
{
    std::vector<std::string> chemins = {"portable", "sse2"};
    if (__builtin_cpu_supports("avx2"))
        chemins.push_back("avx2");
    demo = lance({FEU_WINE64, FONDU}, vin_env(vin), {}, dossier + "/sortie");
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

// The window has the fire's icon, from the program's resources, and the
// library's title: the program's name.
TEST_F(WineBureau, HasTheFireIconAndTheLibrarysTitle)
{
    demarre_demo();
    Window w = attend_fenetre();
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

// Put behind other windows (here minimized, as when the console is
// clicked to type Ctrl-C in it), the fire goes on, as it does on Linux: the
// library would otherwise pause it there, and Ctrl-C with it.
TEST_F(WineBureau, RunsOnBehindOtherWindowsAndCtrlCEndsItThere)
{
    demarre_demo({TEMPS, "FEU_CALE_FIGE=5,200"}, true);
    Window w = attend_fenetre();
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(attend_ligne("fige 5"));
    xdotool({"windowminimize", "--sync", std::to_string(w)});
    std::this_thread::sleep_for(300ms);
    reprend();
    EXPECT_TRUE(attend_ligne("fige 200")) << "frames stopped behind other windows:\n" << fichier("journal");
    EXPECT_EQ(fenetre(), 0u) << "the window is still in front";
    kill(demo, SIGINT);
    std::this_thread::sleep_for(300ms);
    reprend();
    EXPECT_EQ(fin_demo(10s), CTRL_C);
    EXPECT_EQ(fichier("sortie"), "Shutting down Allegro due to signal #2\r\n");
    EXPECT_NE(fichier("journal").find("allegro_exit\n"), std::string::npos)
        << "the library was not shut down:\n" << fichier("journal");
}

// Ctrl-Break is left to the system, unlike Ctrl-C: brought while the demo
// is stopped before its first frame, or inside the blit of frame 5, the
// system's own handling ends it there and then, with the status it gives
// (Wine's exits with 0, where Windows' gives Ctrl-C's); no frame is
// finished, the library is not shut down by the demo, nothing is said.
TEST_F(Wine, CtrlBreakIsLeftToTheSystem)
{
    for (int image : {0, 5}) {
        SCOPED_TRACE("stopped at frame " + std::to_string(image));
        std::string fige = "fige " + std::to_string(image);
        demarre_demo({TEMPS, "FEU_CALE_FIGE=" + std::to_string(image), "FEU_CALE_EMPREINTE=1"}, true);
        ASSERT_NE(attend_fenetre(), 0u);
        ASSERT_TRUE(attend_ligne(fige));
        std::ofstream(dossier + "/pause").put('\n');
        ASSERT_TRUE(attend_ligne("ctrl-break")) << fichier("journal");
        int statut = statut_demo(10s);
        EXPECT_NE(statut, -1) << "still running, stopped at frame " << image << ", 10 s after Ctrl-Break";
        if (statut == -1) {
            // Whatever the demo does once let go.
            reprend();
            statut = statut_demo(10s);
        }
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "wait status " << statut;
        EXPECT_EQ(fichier("sortie"), "");
        std::string journal = fichier("journal");
        EXPECT_EQ(journal.find("allegro_exit"), std::string::npos) << journal;
        EXPECT_EQ(journal.find("image " + std::to_string(image + 1) + " "), std::string::npos) << journal;
        recommence();
    }
}
