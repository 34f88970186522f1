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
#include <sstream>
#include <signal.h>
#include <sys/wait.h>
#include <thread>

#include "veille.h"
#include "veille/veille.h"
#include "version.h"
#include "wine.h"

namespace {

using namespace std::chrono_literals;

// The shipped program, and the same sources built with the test hooks.
const std::string FEU = std::string(FEU_WINDOWS) + "/feu.exe";
const std::string ESSAI = std::string(FEU_WINDOWS_ARBRE) + "/tests/windows/feu-essai.exe";
const std::string CHEMINS = std::string(FEU_WINDOWS_ARBRE) + "/chemins.exe";
const std::string ICONE = std::string(FEU_WINDOWS_ARBRE) + "/feu.ico";
// The screensaver, shipped and with hooks, and the tests' preview window.
const std::string SCR = std::string(FEU_WINDOWS) + "/feu.scr";
const std::string SCR_ESSAI = std::string(FEU_WINDOWS_ARBRE) + "/tests/windows/feu-veille-essai.scr";
const std::string HOTE = std::string(FEU_WINDOWS_ARBRE) + "/tests/windows/hote.exe";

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
    int dpi;  // the screen's scale Wine is told, or 0 for its own

    // A screen larger than the window: on one of 800x600 the window and its
    // frame do not fit, and the library refuses the mode. Wine makes other
    // windows of the program's class: its own is the one of the page's size.
    PlateformeWine(const std::string &nom, const std::string &ecran, int points)
        : Plateforme(nom, ecran, "\r\n", Taille::page, 5, false), dpi(points)
    {
    }

    std::string prepare(std::string &racine) override
    {
        for (const std::string &p : {FEU, ESSAI, CHEMINS})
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
        if (panne.empty() && dpi)
            panne = echelle(dpi, true);
        return panne;
    }

    // Every Wine process of the prefix, the server last.
    std::string arrete() override
    {
        std::string r = dpi && vin.serveur ? echelle(96, false) : "";
        r += vin_arrete(vin);
        vin.affichage.clear();
        return r;
    }

    // The scale Wine 8 gives every program it starts from now on: the
    // user's LogPixels. Unless told which Windows 10 scaling it has
    // (DpiScalingVer), Wine makes every program aware of it, whatever the
    // program asks; with it, Wine does as its manifest says.
    std::string echelle(int points, bool windows10)
    {
        const std::string cle = "HKCU\\Control Panel\\Desktop";
        std::vector<std::vector<std::string>> commandes = {
            {FEU_WINE64, "reg", "add", cle, "/v", "LogPixels", "/t", "REG_DWORD", "/d", std::to_string(points), "/f"}};
        if (windows10)
            commandes.push_back({FEU_WINE64, "reg", "add", cle, "/v", "DpiScalingVer", "/t", "REG_DWORD", "/d",
                                 "0x1018", "/f"});
        else
            commandes.push_back({FEU_WINE64, "reg", "delete", cle, "/v", "DpiScalingVer", "/f"});
        std::string sortie = vin.dossier + "/reg";
        for (const auto &c : commandes) {
            pid_t p = lance(c, vin_env(vin), {}, sortie);
            int statut = attend(p, 30s);
            if (statut == -1)
                tue(p);
            if (statut == -1 || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
                return "wine reg " + c[2] + " " + c[5] + " failed: " + lit_fichier(sortie) + ". ";
        }
        return "";
    }

    // Started from a console, as a user starts it to end it by Ctrl-C.
    int terminal() override { return vin.terminal; }

    std::vector<std::string> commande(bool cale) override { return {FEU_WINE64, cale ? ESSAI : FEU}; }

    std::vector<std::string> env(const Harness &b, bool) override
    {
        std::vector<std::string> e = vin_env(vin);
        e.push_back("FEU_CALE_JOURNAL=Z:" + b.dossier + "/journal");
        e.push_back("FEU_CALE_COMPTE=Z:" + b.dossier + "/compte");
        e.push_back("FEU_CALE_REPRISE=Z:" + b.dossier + "/reprise");
        e.push_back("FEU_CALE_PAUSE=Z:" + b.dossier + "/pause");
        return e;
    }

    // Wine names a program's windows after its file.
    std::string classe(bool cale) override { return std::filesystem::path(cale ? ESSAI : FEU).filename(); }

    void reprend(Harness &b) override { std::ofstream(b.dossier + "/reprise").put('\n'); }
    bool par_ctrl_c(int statut) override { return WIFEXITED(statut) && WEXITSTATUS(statut) == CTRL_C; }
    // Wine turns SIGINT into the console's Ctrl-C, which the program's
    // handler takes on a thread of its own, whenever that thread runs.
    bool ctrl_c_pris(Harness &b) override { return b.attend_ligne("ctrl-c"); }

    // Wine's desktop, which the first program to make a window starts and
    // which outlives the last by a second or two, serves every program
    // started meanwhile: started without a display, it makes them no
    // window, and the next test's demo fails where it should not.
    bool apres_sans_affichage() override
    {
        return jusqua(60s, [] {
            for (const std::string &p : vin_restes(vin))
                if (p.find("explorer.exe") != std::string::npos)
                    return false;
            return true;
        });
    }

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
        EXPECT_TRUE(b.appuie("Return", [&] {
            XWindowAttributes a;
            return !XGetWindowAttributes(b.dpy, boite, &a) || a.map_state != IsViewable;
        })) << "the box stayed open 20 s with Return down";
    }
};

PlateformeWine wine("wine", "1024x768x24", 0);
// A laptop's screen at 125 %: the window fits only at its own size in
// pixels, which a program that does not say it knows the scale is not given.
PlateformeWine wine125("wine125", "1366x768x24", 120);

class Wine : public Harness {
public:
    static void SetUpTestSuite() { demarre_tout(wine, Gestionnaire::aucun); }
    static void TearDownTestSuite() { arrete_tout(); }
};

class WineOpenbox : public Wine {
public:
    static void SetUpTestSuite() { demarre_tout(wine, Gestionnaire::openbox); }
};

class Wine125 : public Wine {
public:
    static void SetUpTestSuite() { demarre_tout(wine125, Gestionnaire::aucun); }
};

// The bytes of the file's first resource of this type, as wrestool reads
// them; "" with why in panne.
std::string ressource(const std::string &exe, int type, std::string &panne)
{
    char modele[] = "/tmp/feu-ressource-XXXXXX";
    int fd = mkstemp(modele);
    if (fd < 0) {
        panne = "no file for wrestool's output";
        return "";
    }
    close(fd);
    std::string sortie = modele;
    pid_t p = lance({"wrestool", "-x", "--raw", "-t", std::to_string(type), exe}, {}, {}, sortie);
    int statut = attend(p, 20s);
    if (statut == -1)
        tue(p);
    std::string d = lit_fichier(sortie);
    std::filesystem::remove(sortie);
    if (statut == -1 || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0 || d.empty()) {
        panne = "wrestool could not read resource type " + std::to_string(type) + " of " + exe + ": " + d;
        return "";
    }
    return d;
}

// A value of a version resource's string table: after its name in UTF-16,
// on the next 32-bit boundary. ASCII only, as every value of ours is.
std::string valeur(const std::string &version, const std::string &nom)
{
    std::string cle;
    for (char c : nom + '\0')
        cle += std::string{c, '\0'};
    size_t p = version.find(cle);
    if (p == std::string::npos || p % 2)
        return "(no " + nom + ")";
    p = (p + cle.size() + 3) / 4 * 4;
    std::string r;
    for (; p + 1 < version.size() && (version[p] || version[p + 1]); p += 2)
        r += version[p + 1] ? '?' : version[p];
    return r;
}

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
// The same at 125 %: the window and every frame pixel for pixel.
INSTANTIATE_TEST_SUITE_P(Wine125, Fenetre, ::testing::Values(&wine125));
INSTANTIATE_TEST_SUITE_P(Wine, FenetreOpenbox, ::testing::Values(&wine));

// Every fade path of the Windows build gives the plain sweep's bytes, and
// the shipped fade takes the widest this processor runs. The paths
// expected are those the processor itself says it runs, asked here.
TEST_F(Wine, EveryFadePathGivesThePlainSweepsBytes)
{
    std::vector<std::string> chemins = {"portable", "sse2"};
    if (__builtin_cpu_supports("avx2"))
        chemins.push_back("avx2");
    demo = lance({FEU_WINE64, CHEMINS}, vin_env(vin), {}, dossier + "/sortie");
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
TEST_F(WineOpenbox, HasTheFireIconAndTheLibrarysTitle)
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
    // _NET_WM_ICON: width, height and pixels, for each size given. Wine
    // may set it after it has shown the window.
    Atom type;
    int format;
    unsigned long n = 0, reste;
    unsigned char *donnees = nullptr;
    jusqua(20s, [&] {
        if (donnees)
            XFree(donnees);
        donnees = nullptr;
        n = 0;
        return XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_ICON", False), 0, 1 << 20, False, XA_CARDINAL,
                                  &type, &format, &n, &reste, &donnees) == Success &&
               n > 0;
    });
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
TEST_F(WineOpenbox, RunsOnBehindOtherWindowsAndCtrlCEndsItThere)
{
    demarre_demo({TEMPS, "FEU_CALE_FIGE=5,200", "FEU_CALE_FOND=1"}, true);
    Window w = attend_fenetre();
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(attend_ligne("fige 5"));
    xdotool({"windowminimize", "--sync", std::to_string(w)});
    // Where the library would pause the fire, it does so from then on.
    ASSERT_TRUE(attend_ligne("fond")) << "the library was never told the window went behind:\n"
                                      << fichier("journal");
    reprend();
    EXPECT_TRUE(attend_ligne("fige 200")) << "frames stopped behind other windows:\n" << fichier("journal");
    EXPECT_EQ(fenetre(), 0u) << "the window is still in front";
    kill(demo, SIGINT);
    ASSERT_TRUE(wine.ctrl_c_pris(*this)) << "the demo never took the Ctrl-C:\n" << fichier("journal");
    reprend();
    EXPECT_EQ(fin_demo(60s), CTRL_C);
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

// The shipped programs and the test builds: window programs (the subsystem
// in the PE header), so that from Explorer no console opens with them.
TEST(WindowsExe, IsAWindowProgram)
{
    for (const std::string &exe : {FEU, ESSAI, SCR, SCR_ESSAI}) {
        SCOPED_TRACE(exe);
        std::string d = lit_fichier(exe);
        ASSERT_GT(d.size(), 0x40u) << "build it first with sh scripts/windows.sh";
        auto u16 = [&](size_t p) { return (unsigned)(unsigned char)d[p] | (unsigned)(unsigned char)d[p + 1] << 8; };
        size_t pe = u16(0x3c) | u16(0x3e) << 16;
        ASSERT_LT(pe + 24 + 70, d.size());
        ASSERT_EQ(d.compare(pe, 4, std::string("PE\0\0", 4)), 0);
        // The optional header's magic (PE32+), then its subsystem field.
        EXPECT_EQ(u16(pe + 24), 0x20bu);
        EXPECT_EQ(u16(pe + 24 + 68), 2u) << "2 is IMAGE_SUBSYSTEM_WINDOWS_GUI, 3 a console program";
    }
}

// What Explorer shows of the file: its description, name, version (the
// project's) and copyright (the licence's), in the version resource.
TEST(WindowsExe, HasTheVersionResource)
{
    std::string copyright;
    std::istringstream licence(lit_fichier(FEU_LICENCE));
    for (std::string l; std::getline(licence, l) && copyright.empty();)
        if (l.rfind("Copyright ", 0) == 0)
            copyright = l;
    ASSERT_NE(copyright, "") << FEU_LICENCE;
    unsigned majeur = std::stoul(FEU_VERSION), mineur = std::stoul(std::string(FEU_VERSION).substr(2));
    struct Cas {
        std::string exe, description, nom;
    };
    const Cas cas[] = {{FEU, "feu: a particle fire", "feu.exe"},
                       {ESSAI, "feu: a particle fire", "feu.exe"},
                       {SCR, "feu: a particle fire, as a screensaver", "feu.scr"},
                       {SCR_ESSAI, "feu: a particle fire, as a screensaver", "feu.scr"}};
    for (const Cas &c : cas) {
        const std::string &exe = c.exe;
        SCOPED_TRACE(exe);
        std::string panne;
        std::string v = ressource(exe, 16, panne);  // RT_VERSION
        ASSERT_EQ(panne, "");
        EXPECT_EQ(valeur(v, "FileDescription"), c.description);
        EXPECT_EQ(valeur(v, "ProductName"), "feu");
        EXPECT_EQ(valeur(v, "FileVersion"), FEU_VERSION);
        EXPECT_EQ(valeur(v, "ProductVersion"), FEU_VERSION);
        EXPECT_EQ(valeur(v, "OriginalFilename"), c.nom);
        EXPECT_EQ(valeur(v, "LegalCopyright"), copyright);
        // The numbers: VS_FIXEDFILEINFO after "VS_VERSION_INFO", by its signature.
        size_t f = v.find(std::string("\xbd\x04\xef\xfe", 4));
        ASSERT_NE(f, std::string::npos) << "no VS_FIXEDFILEINFO";
        ASSERT_LT(f + 24, v.size());
        auto u32 = [&](size_t p) {
            return (uint32_t)(unsigned char)v[p] | (uint32_t)(unsigned char)v[p + 1] << 8 |
                   (uint32_t)(unsigned char)v[p + 2] << 16 | (uint32_t)(unsigned char)v[p + 3] << 24;
        };
        EXPECT_EQ(u32(f + 8), majeur << 16 | mineur) << "file version";
        EXPECT_EQ(u32(f + 16), majeur << 16 | mineur) << "product version";
    }
}

// The manifest, resource 1 of RT_MANIFEST: run as the user who starts it,
// on the systems from Windows 7 to 11, aware of the screen's scale per
// monitor. Its comments do not count.
TEST(WindowsExe, HasTheManifest)
{
    for (const std::string &exe : {FEU, ESSAI, SCR}) {
        SCOPED_TRACE(exe);
        std::string panne;
        std::string m = ressource(exe, 24, panne);  // RT_MANIFEST
        ASSERT_EQ(panne, "");
        for (size_t p; (p = m.find("<!--")) != std::string::npos;)
            m.erase(p, m.find("-->", p) == std::string::npos ? std::string::npos : m.find("-->", p) + 3 - p);
        EXPECT_NE(m.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << m;
        for (const char *systeme : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                                    "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
            EXPECT_NE(m.find("<supportedOS Id=\"{" + std::string(systeme) + "}\"/>"), std::string::npos)
                << systeme << " in:\n" << m;
        EXPECT_NE(m.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"),
                  std::string::npos)
            << m;
        // It would take precedence on Windows 10.
        EXPECT_EQ(m.find("<dpiAwareness"), std::string::npos) << m;
    }
}

// Windows lists a screensaver by string 1 of its string table: "feu".
// Its icon is feu.exe's, the same images in the same order.
TEST(WindowsExe, TheScreensaverHasItsNameAndTheFiresIcon)
{
    std::string panne;
    // Strings 0 to 15 are block 1, each its length then UTF-16 characters.
    std::string bloc = ressource(SCR, 6, panne);  // RT_STRING
    ASSERT_EQ(panne, "");
    auto u16 = [&](size_t p) { return (unsigned)(unsigned char)bloc[p] | (unsigned)(unsigned char)bloc[p + 1] << 8; };
    std::string nom;
    size_t p = 0;
    for (int k = 0; k < 2 && p + 2 <= bloc.size(); k++) {
        unsigned n = u16(p);
        p += 2;
        nom.clear();
        for (unsigned i = 0; i < n && p + 2 <= bloc.size(); i++, p += 2)
            nom += u16(p) < 128 ? (char)u16(p) : '?';
    }
    EXPECT_EQ(nom, "feu");
    for (int type : {3, 14}) {  // RT_ICON, RT_GROUP_ICON
        SCOPED_TRACE("resource type " + std::to_string(type));
        std::string a = ressource(FEU, type, panne);
        ASSERT_EQ(panne, "");
        std::string b = ressource(SCR, type, panne);
        ASSERT_EQ(panne, "");
        EXPECT_EQ(a.size(), b.size());
        EXPECT_TRUE(a == b) << "feu.scr's first icon is not feu.exe's";
    }
}

// On a 1366x768 screen at 125 % (120 DPI), Wine doing as the manifest says:
// the program is aware of the scale per monitor, is told the screen's real
// size and scale. Its window's size and frames: Wine125/Fenetre (Wine 8
// draws an unaware program's window unscaled too: only this shows it).
TEST_F(Wine125, IsAwareOfTheScreensScale)
{
    demarre_demo({TEMPS, "FEU_CALE_ECHELLE=1"}, true);
    Window w = attend_fenetre();
    ASSERT_NE(w, 0u) << liste_fenetres(dpy);
    EXPECT_TRUE(attend_ligne("echelle conscience=2 dpi=120 ecran=1366x768")) << fichier("journal");
    pointe(w);
    quitte();
}

// Started as Explorer starts a program (Wine's start: a console of its
// own for a console program), only the game's window is on the screen.
TEST_F(Wine, StartedAsFromExplorerShowsOnlyTheGamesWindow)
{
    demo = lance({FEU_WINE64, "start", "/wait", "/unix", FEU}, vin_env(vin), {}, dossier + "/sortie");
    Window w = attend_fenetre();
    ASSERT_NE(w, 0u) << liste_fenetres(dpy);
    // A console's window would be made before the program's.
    std::this_thread::sleep_for(1s);
    std::istringstream liste(liste_fenetres(dpy));
    int autres = 0;
    for (std::string l; std::getline(liste, l);) {
        std::istringstream champs(l);
        std::string classe, taille, etat;
        champs >> classe >> taille >> etat;
        if (etat == "shown" && taille != "1x1" && classe != "feu.exe")
            autres++;
    }
    EXPECT_EQ(autres, 0) << liste_fenetres(dpy);
    pointe(w);
    quitte();
}

// feu.scr, the screensaver: the shipped one, its test build with the hooks
// of tests/windows/cale_veille.cpp, and the tests' own preview window.
namespace {

// Where the tests put the pointer before the saver starts.
const int X0 = 500, Y0 = 400;

// The preview's window, l x h, made by hote.exe in the test's folder: its
// process in *pid, its HWND as it printed it ("" if it did not), its X
// window in *x (0 while none shows).
std::string hote_exe(Harness &b, int l, int h, pid_t *pid, Window *x)
{
    *pid = lance({FEU_WINE64, HOTE, std::to_string(l), std::to_string(h), "Z:" + b.dossier}, vin_env(vin), {},
                 b.dossier + "/hote", vin.terminal);
    std::string hwnd;
    jusqua(60s, [&] {
        std::string s = b.fichier("hote");
        size_t fin = s.find_first_of("\r\n");
        if (fin != std::string::npos)
            hwnd = s.substr(0, fin);
        return !hwnd.empty();
    });
    *x = 0;
    jusqua(60s, [&] { return (*x = cherche_fenetre(b.dpy, "hote.exe", Taille::quelconque)) != 0; });
    return hwnd;
}

class VeilleWine : public Wine {
public:
    pid_t hote = 0;
    bool essai = true;  // the test build, or the shipped feu.scr

    void SetUp() override
    {
        Wine::SetUp();
        for (const std::string &p : {SCR, SCR_ESSAI, HOTE})
            ASSERT_TRUE(std::filesystem::exists(p)) << p << " is missing: build it first with sh scripts/windows.sh";
    }
    void TearDown() override
    {
        tue(hote);
        hote = 0;
        tue(demo);
        demo = 0;
        // No window of this test's programs may be left for the next.
        jusqua(10s, [&] {
            for (const std::string &c : {classe(true), classe(false), std::string("hote.exe")})
                if (cherche_fenetre(dpy, c, Taille::quelconque))
                    return false;
            return true;
        });
        Wine::TearDown();
    }

    std::string classe(bool e) const { return std::filesystem::path(e ? SCR_ESSAI : SCR).filename(); }

    void lance_scr(const std::vector<std::string> &args, std::vector<std::string> env = {})
    {
        std::vector<std::string> c = {FEU_WINE64, essai ? SCR_ESSAI : SCR};
        c.insert(c.end(), args.begin(), args.end());
        for (const std::string &e : vin_env(vin))
            env.push_back(e);
        env.push_back("FEU_CALE_JOURNAL=Z:" + dossier + "/journal");
        demo = lance(c, env, {}, dossier + "/sortie", vin.terminal);
    }

    Window attend_scr(Taille t = Taille::quelconque)
    {
        Window w = 0;
        if (jusqua(20s, [&] { return (w = cherche_fenetre(dpy, classe(essai), t)) != 0; }))
            return w;
        ADD_FAILURE() << "no window of " << classe(essai) << " within 20 s; it "
                          << (statut_demo(0ms) == -1 ? "runs" : "has ended") << " and said:\n"
                          << fichier("sortie") << "\nWindows on screen:\n"
                          << liste_fenetres(dpy);
        return w;
    }

    std::string lance_hote(int l, int h, Window *x) { return hote_exe(*this, l, h, &hote, x); }

    int fin_scr(std::chrono::milliseconds delai)
    {
        int statut = -1;
        jusqua(delai, [&] { return (statut = statut_demo(0ms)) != -1; });
        return statut;
    }

    // The box shown by the program, this line in the hooks' journal: seen,
    // then closed with Return as a user would, and the exit status.
    void repond(const std::string &ligne, int code)
    {
        EXPECT_TRUE(jusqua(20s, [&] { return fichier("journal").find(ligne) != std::string::npos; }))
            << "no " << ligne << " in the journal:\n" << fichier("journal");
        Window boite = attend_scr();
        ASSERT_NE(boite, 0u);
        EXPECT_EQ(statut_demo(0ms), -1) << "ended before its box was closed";
        xdotool({"mousemove", "--window", std::to_string(boite), "10", "10"});
        EXPECT_TRUE(appuie("Return", [&] {
            XWindowAttributes a;
            return !XGetWindowAttributes(dpy, boite, &a) || a.map_state != IsViewable;
        })) << "the box stayed open 20 s with Return down";
        int statut = fin_scr(20s);
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == code)
            << "wait status " << statut << ", not exit status " << code;
    }

    // The pixels of a window of this size that are lit.
    int lumieres(Window w, int l, int h)
    {
        Capture c = capture(w);
        if (c.largeur != l || c.hauteur != h)
            return -1;
        return allumes(c, 0, h);
    }
};

std::string ligne_curseur(int x, int y)
{
    return "curseur " + std::to_string(x) + " " + std::to_string(y);
}

}  // namespace

// /s: one window over the whole X screen, which is Wine's virtual screen,
// with the fire lit; a key, a click or a 20-pixel move of the pointer end
// it with status 0. The shipped feu.scr, then the test build, whose
// journal shows it read the pointer where it was put.
TEST_F(VeilleWine, CoversTheScreenAndEndsOnAKeyAClickOrAMove)
{
    struct Cas {
        const char *quoi;
        bool essai;
        std::vector<std::string> geste;
    };
    const Cas cas[] = {
        {"a key", false, {"key", "space"}},
        {"a click", false, {"click", "1"}},
        {"a key", true, {"key", "a"}},
        {"a right click", true, {"click", "3"}},
        {"a 20-pixel move", true, {"mousemove", std::to_string(X0 + 20), std::to_string(Y0)}},
        {"a 20-pixel move up", true, {"mousemove", std::to_string(X0), std::to_string(Y0 - 20)}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(std::string(c.quoi) + (c.essai ? ", test build" : ", shipped"));
        essai = c.essai;
        xdotool({"mousemove", std::to_string(X0), std::to_string(Y0)});
        lance_scr({"/s"});
        Window w = attend_scr();
        ASSERT_NE(w, 0u);
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(dpy, w, &a));
        Window enfant;
        int x = -1, y = -1;
        XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &enfant);
        EXPECT_EQ(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(a.width) + "x" +
                      std::to_string(a.height),
                  "0,0 1024x768");
        EXPECT_TRUE(jusqua(20s, [&] { return lumieres(w, 1024, 768) > 0; })) << "no fire on the screen";
        if (c.essai) {
            ASSERT_TRUE(attend_ligne(ligne_curseur(X0, Y0))) << "the journal:\n" << fichier("journal");
        }
        EXPECT_EQ(statut_demo(0ms), -1) << "ended by itself";
        if (c.geste[0] == "key")
            xdotool({"windowfocus", "--sync", std::to_string(w)});
        xdotool(c.geste);
        int statut = fin_scr(20s);
        EXPECT_NE(statut, -1) << "still running 20 s after " << c.quoi;
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "wait status " << statut << ", said:\n"
                                                                  << fichier("sortie");
        recommence();
    }
}

// A move of a pixel or two, which mice make by themselves, does not end it:
// once the journal shows it read the pointer there, and then back again
// (it went on past the first), it still runs, its window up.
TEST_F(VeilleWine, ATwoPixelMoveDoesNotEndIt)
{
    xdotool({"mousemove", std::to_string(X0), std::to_string(Y0)});
    lance_scr({"/s"});
    Window w = attend_scr();
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(attend_ligne(ligne_curseur(X0, Y0))) << "the journal:\n" << fichier("journal");
    const int pas[][2] = {{2, 0}, {0, 0}, {0, 2}, {-2, -2}, {1, 1}, {0, 0}};
    for (const auto &p : pas) {
        std::string ligne = ligne_curseur(X0 + p[0], Y0 + p[1]);
        size_t avant = fichier("journal").rfind(ligne + "\n");
        xdotool({"mousemove", std::to_string(X0 + p[0]), std::to_string(Y0 + p[1])});
        ASSERT_TRUE(jusqua(20s, [&] {
            size_t apres = fichier("journal").rfind(ligne + "\n");
            return apres != std::string::npos && (avant == std::string::npos || apres > avant);
        })) << "the saver never read the pointer at " << ligne
            << (statut_demo(0ms) == -1 ? ", and still runs" : ": it has ended") << "; the journal:\n"
            << fichier("journal");
    }
    EXPECT_EQ(statut_demo(0ms), -1) << "a move of two pixels ended it";
    EXPECT_EQ(cherche_fenetre(dpy, classe(true), Taille::quelconque), w) << liste_fenetres(dpy);
    xdotool({"mousemove", std::to_string(X0 + 20), std::to_string(Y0)});
    int statut = fin_scr(20s);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "wait status " << statut;
}

// /c, /c:HWND, - or any case, and nothing at all: a box saying it has no
// settings, over the window given if any; closed, status 0.
TEST_F(VeilleWine, SettingsSayThereAreNone)
{
    // HWND: the preview's window, made for the case.
    const std::vector<std::vector<std::string>> cas = {{"/c"}, {}, {"-C"}, {"/c:HWND"}, {"/c", "HWND"}};
    for (auto args : cas) {
        std::string texte;
        bool parent = false;
        for (std::string &a : args) {
            texte += " " + a;
            if (size_t p = a.find("HWND"); p != std::string::npos) {
                Window x = 0;
                std::string hwnd = lance_hote(100, 100, &x);
                ASSERT_NE(hwnd, "") << fichier("hote");
                a.replace(p, 4, hwnd);
                parent = true;
            }
        }
        SCOPED_TRACE("feu.scr" + texte);
        lance_scr(args);
        repond(std::string("message feu|") + (parent ? "parent" : "seule") +
                   "|This screensaver has no settings: the fire runs at 60 frames a second, with a burst of "
                   "particles every three seconds or so, on every monitor.\n",
               0);
        recommence();
    }
}


// feu.scr as a row of the screensaver's shared cases (test_veille.cpp):
// /p HWND in the preview window hote.exe makes, its test build with the
// seed and the last frame pinned; ended by destroying that window, as the
// settings do when they close; a bad argument shown in its box.
namespace {

struct VeilleuseWine : Veilleuse {
    pid_t fenetre_hote = 0;  // hote.exe
    std::string hwnd;

    // hote.exe's window is white (WHITE_BRUSH).
    VeilleuseWine() : Veilleuse("wine", &wine, "1940x1100x24", 0xffffff)
    {
        // The saver's own settings: it takes no others.
        delai = VEILLE_DELAI, rafales = VEILLE_RAFALES;
        refus = {{{"/x"}, "'/x'"}, {{"/p"}, "'/p'"}, {{"/p", "12x"}, "'/p 12x'"}, {{"/s", "5"}, "'/s 5'"},
                 {{"s"}, "'s'"}};
    }
    Window hote(Harness &b, int l, int h) override
    {
        Window x;
        hwnd = hote_exe(b, l, h, &fenetre_hote, &x);
        EXPECT_NE(hwnd, "") << "the preview's window said: " << b.fichier("hote");
        EXPECT_NE(x, 0u) << liste_fenetres(b.dpy);
        return hwnd.empty() ? 0 : x;
    }
    void redimensionne(Harness &b, Window, int l, int h) override
    {
        std::ofstream(b.dossier + "/taille") << l << " " << h << "\n";
    }
    std::vector<std::string> env(Harness &b)
    {
        std::vector<std::string> e = vin_env(vin);
        e.push_back("FEU_CALE_JOURNAL=Z:" + b.dossier + "/journal");
        return e;
    }
    void lance(Harness &b, Window, unsigned graine, int images) override
    {
        std::vector<std::string> e = env(b);
        e.push_back("FEU_CALE_GRAINE=" + std::to_string(graine));
        if (images)
            e.push_back("FEU_CALE_FIGE=" + std::to_string(images));
        b.demo = ::lance({FEU_WINE64, SCR_ESSAI, "/p", hwnd}, e, {}, b.dossier + "/sortie", vin.terminal);
    }
    // The settings close their preview: it ends with its window, status 0.
    void arrete(Harness &b, Window) override
    {
        ASSERT_EQ(b.statut_demo(0ms), -1) << "ended with its window still there: " << b.fichier("journal");
        std::ofstream(b.dossier + "/fin").put('\n');
        EXPECT_EQ(b.fin_demo(60s), 0) << "the journal:\n" << b.fichier("journal");
        EXPECT_EQ(attend(fenetre_hote, 60s), 0) << "the preview's window did not end well";
        fenetre_hote = 0;
    }
    // Its box, seen in the journal and on screen, closed with Return.
    std::pair<int, std::string> refuse(Harness &b, const std::vector<std::string> &args) override
    {
        std::vector<std::string> c = {FEU_WINE64, SCR_ESSAI};
        c.insert(c.end(), args.begin(), args.end());
        b.demo = ::lance(c, env(b), {}, b.dossier + "/sortie", vin.terminal);
        std::string message;
        jusqua(60s, [&] {
            std::string j = b.fichier("journal");
            size_t p = j.find("message feu.scr|");
            if (p != std::string::npos)
                message = j.substr(p);
            return !message.empty();
        });
        Window boite = 0;
        jusqua(60s, [&] {
            return (boite = cherche_fenetre(b.dpy, "feu-veille-essai.scr", Taille::quelconque)) != 0;
        });
        if (boite) {
            b.xdotool({"mousemove", "--window", std::to_string(boite), "10", "10"});
            b.appuie("Return", [&] {
                XWindowAttributes a;
                return !XGetWindowAttributes(b.dpy, boite, &a) || a.map_state != IsViewable;
            });
        }
        return {b.fin_demo(60s), message.empty() ? "no message in the journal: " + b.fichier("journal") : message};
    }
    void nettoie(Harness &) override
    {
        tue(fenetre_hote);
        fenetre_hote = 0;
    }
};

VeilleuseWine veilleuse_wine;

}  // namespace

INSTANTIATE_TEST_SUITE_P(Wine, Veille, ::testing::Values(&veilleuse_wine));
