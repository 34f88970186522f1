// The window tests' harness, the same for every platform the demo runs on
// in a real X server: the server and its window manager, the demo as a
// process, its window, its pictures, keys as XTest events through xdotool,
// the hooks' journal. What a platform does its own way is in a Plateforme.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <allegro.h>
#include <chrono>
#include <ostream>
#include <string>
#include <utility>
#include <sys/types.h>
#include <vector>

#include "ecran.h"
#include "processus.h"

// The clock the hooks give the demo, hence its seed.
const long GRAINE = 1765000000;
const std::string TEMPS = "FEU_CALE_TEMPS=" + std::to_string(GRAINE);

// The page the demo shows after so many frames from GRAINE, Enter down from
// frame entree_de on (counted from 0). The caller destroys it.
BITMAP *simule(int images, int entree_de = 1 << 30);

// The hooks' journal line for the page shown as frame n.
std::string ligne_image(int n, BITMAP *page);

// Pixels not black in these rows.
int allumes(const Capture &c, int ligne_de, int ligne_a);

class Harness;

// What a platform does its own way.
struct Plateforme {
    std::string nom;        // "x11", "wine"
    std::string ecran;      // the Xvfb screen its window fits on
    std::string fin_ligne;  // the end of the program's lines of text
    Taille taille;          // how its window is told from others of its class
    int fermetures;         // closes by the window manager tried each way
    bool note_fermeture;    // the run closed notes the request as it arrives

    Plateforme(std::string n, std::string e, std::string f, Taille t, int essais, bool note)
        : nom(std::move(n)), ecran(std::move(e)), fin_ligne(std::move(f)), taille(t), fermetures(essais),
          note_fermeture(note)
    {
    }
    virtual ~Plateforme() = default;
    // Before the X server: the folder the tests' files go below.
    virtual std::string prepare(std::string &racine) = 0;
    // Once the X server runs: whatever else the program needs. Both return
    // why it cannot, or "".
    virtual std::string demarre(const std::string &affichage) = 0;
    virtual std::string arrete() = 0;
    // The command, its environment and its windows' class: the shipped
    // program, or with cale the one with the hooks (tests/demo/cale.c).
    virtual std::vector<std::string> commande(bool cale) = 0;
    virtual std::vector<std::string> env(const Harness &b, bool cale) = 0;
    // Its standard input: a descriptor, or -1 for none (/dev/null).
    virtual int terminal() { return -1; }
    virtual std::string classe(bool cale) = 0;
    // Lets a program stopped by the hooks go on.
    virtual void reprend(Harness &b) = 0;
    // Ended as Ctrl-C ends it, by this wait status?
    virtual bool par_ctrl_c(int statut) = 0;
    // Waits until the program stopped by the hooks has taken the Ctrl-C
    // just brought to it, so that it may go on; false if it has not.
    virtual bool ctrl_c_pris(Harness &b) = 0;
    // A failure's message, shown by the program that stays running: seen,
    // and answered as a user would.
    virtual void repond_message(Harness &b, const std::string &message) = 0;
    // After a program run without a display: waits until nothing it left
    // running would serve the next program, which has one. False if
    // something still does.
    virtual bool apres_sans_affichage() { return true; }
};

// A platform by its name, in the names of the tests run over it.
inline void PrintTo(Plateforme *p, std::ostream *os)
{
    *os << p->nom;
}

// The window manager that runs beside the X server: none, or openbox.
enum class Gestionnaire { aucun, openbox };

// The fixture of every window test. One platform, one X server and its
// window manager for a suite; a folder and a demo for each test.
class Harness : public ::testing::Test {
public:
    static Plateforme *plateforme;
    static pid_t xvfb, gestionnaire;  // the server, its window manager
    static std::string affichage;
    static Display *dpy;
    static std::string panne;  // why there is no server, in its own words
    static std::string suite;  // the suite's files: the server's words...
    static bool tente;

    pid_t demo = 0;
    std::string dossier;  // this test's files
    bool cale = false;    // the demo runs with its hooks
    bool sans_ecran = false;  // it ran without a display

    // Nothing here may fail a test: a failure in the suite's set-up makes
    // Google Test skip the tests, and ctest counts a skip as a pass. Each
    // test fails in its own SetUp instead, with the reason.
    static void demarre_tout(Plateforme &p, Gestionnaire g, const std::string &ecran = "");
    static void arrete_tout();

    void SetUp() override;
    void TearDown() override;
    // A fresh start for the next case of a table.
    void recommence();

    // Starts the demo on the suite's display, with its hooks when cale is
    // true, behind devant (valgrind...); with no display at all when
    // sans_affichage.
    void demarre_demo(std::vector<std::string> env = {}, bool cale = false, std::vector<std::string> devant = {},
                      bool sans_affichage = false);
    // Waits for the demo to end: its wait status, or -1 while it runs.
    int statut_demo(std::chrono::milliseconds delai);
    // Its exit code, or -1.
    int fin_demo(std::chrono::milliseconds delai);

    // The demo's window (with boite, a message box of it); 0 while there
    // is none on screen.
    Window fenetre(bool boite = false) const;
    Window attend_fenetre(bool boite = false);
    // Waits until the demo has shown a frame, as the hooks' journal says,
    // or without them as the window shows: it is in its frame loop. False
    // if it has not within 20 s.
    bool attend_images(Window w);
    Capture capture(Window w) const { return ::capture(dpy, w); }
    // Pixels of the window that differ from the page in its palette
    // colours, or from attendu(row, column) as 0xRRGGBB. The frame may
    // still be on its way to the server: look again until none differ,
    // for up to 20 s.
    int ecarts(Window w, BITMAP *page, Capture &c);
    template <class Attendu>
    int ecarts(Window w, Capture &c, Attendu attendu);

    void xdotool(std::vector<std::string> args);
    // Presses or releases a key, as a real X key event.
    void touche(const std::string &nom, bool bas);
    // Holds a key down until the program has acted on it (fait holds), as
    // a person would: a tap can be over before a busy program looks.
    // False if it has not within delai.
    template <class Fait>
    bool appuie(const std::string &nom, Fait fait, std::chrono::milliseconds delai = std::chrono::seconds(20));
    // With the hooks: the frames shown so far each time they saw the
    // library's key table take this key down (or let it go up), in order.
    std::vector<long> vues(const std::string &nom, bool bas) const;
    // Puts a key down or lets it go up, and waits until the hooks see the
    // key table take it. False if they do not within delai.
    bool touche_vue(const std::string &nom, bool bas, std::chrono::seconds delai = std::chrono::seconds(20));
    // With the hooks: the frames shown so far, as they last wrote it
    // (FEU_CALE_COMPTE, every 256 frames).
    long images_montrees() const;
    // Brings the pointer over the window, and the focus under a window
    // manager, as a click would.
    void pointe(Window w);
    void reprend() { plateforme->reprend(*this); }
    // Puts a key down while the demo is stopped by the hooks, then lets it
    // go on once the library's key table has it.
    void reprend_avec(const std::string &nom, std::chrono::seconds delai = std::chrono::seconds(20));
    // Asks the window manager to close the window, as a user would.
    void ferme(const std::string &comment, Window w);
    // Escape, and status 0.
    void quitte();

    std::string fichier(const std::string &nom) const { return lit_fichier(dossier + "/" + nom); }
    // Waits for the hooks' journal to hold this line.
    bool attend_ligne(const std::string &ligne, std::chrono::seconds delai = std::chrono::seconds(20));
};

template <class Fait>
bool Harness::appuie(const std::string &nom, Fait fait, std::chrono::milliseconds delai)
{
    touche(nom, true);
    bool fini = jusqua(delai, fait);
    touche(nom, false);
    return fini;
}

template <class Attendu>
int Harness::ecarts(Window w, Capture &c, Attendu attendu)
{
    int differents = -1;
    int fois = 0;
    jusqua(std::chrono::seconds(20), [&] {
        // Wine puts what the program drew on the X window when the
        // window's thread next handles a message; a program stopped by the
        // hooks draws nothing more, so the pointer is moved over the window
        // to give it one.
        xdotool({"mousemove", "--window", std::to_string(w), std::to_string(300 + fois++ % 2), "300"});
        c = capture(w);
        if (c.largeur != 800 || c.hauteur != 600)
            return false;
        differents = 0;
        for (int i = 0; i < 600; i++)
            for (int j = 0; j < 800; j++)
                differents += c.at(i, j) != attendu(i, j);
        return differents == 0;
    });
    return differents;
}

// The tests every platform runs the same, over its platform.
class Fenetre : public Harness, public ::testing::WithParamInterface<Plateforme *> {
public:
    void SetUp() override;
    static void TearDownTestSuite() { arrete_tout(); }
};

// The same on a desktop: a real window manager, openbox, started by the tests.
class FenetreOpenbox : public Fenetre {
public:
    void SetUp() override;
};
