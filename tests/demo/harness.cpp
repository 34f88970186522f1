#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "allegro_sans_ecran.h"
#include "effect/simulation.h"
#include "effet_allegro.h"
#include "empreinte.h"
#include "palette.h"

using namespace std::chrono_literals;

BITMAP *simule(int images, int entree_de)
{
    BITMAP *page = demarre((unsigned)GRAINE);
    for (int f = 0; f < images; f++)
        image(page, f >= entree_de);
    return page;
}

std::string ligne_image(int n, BITMAP *page)
{
    char ligne[64];
    std::snprintf(ligne, sizeof ligne, "image %d %016llx\n", n, (unsigned long long)empreinte(page));
    return ligne;
}

int allumes(const Capture &c, int ligne_de, int ligne_a)
{
    int n = 0;
    for (int i = ligne_de; i < ligne_a; i++)
        for (int j = 0; j < c.largeur; j++)
            n += c.at(i, j) != 0;
    return n;
}

Plateforme *Harness::plateforme = nullptr;
pid_t Harness::xvfb = 0;
pid_t Harness::gestionnaire = 0;
std::string Harness::affichage;
Display *Harness::dpy = nullptr;
std::string Harness::panne;
std::string Harness::suite;
bool Harness::tente = false;

// Windows come and go under the tests' feet (a frame the window manager
// takes down, a demo that ends): an error about one that has gone is not
// the test's, and Xlib's own handler would end the test program.
static int disparue(Display *, XErrorEvent *e)
{
    if (e->error_code != BadWindow && e->error_code != BadDrawable && e->error_code != BadMatch)
        ADD_FAILURE() << "X error " << (int)e->error_code << " on request " << (int)e->request_code;
    return 0;
}

void Harness::demarre_tout(Plateforme &p, Gestionnaire g, const std::string &ecran)
{
    tente = true;
    plateforme = &p;
    panne.clear();
    dpy = nullptr;
    std::string racine;
    panne = p.prepare(racine);
    if (!panne.empty())
        return;
    std::string modele = racine + "/feu-suite-XXXXXX";
    if (!mkdtemp(modele.data())) {
        panne = "no folder for the suite's files in " + racine;
        return;
    }
    suite = modele;
    xvfb = xvfb_demarre(ecran.empty() ? p.ecran : ecran, suite + "/xvfb", affichage, panne);
    if (!xvfb)
        return;
    dpy = XOpenDisplay(affichage.c_str());
    if (!dpy) {
        panne = "display " + affichage + " could not be opened";
        return;
    }
    XSetErrorHandler(disparue);
    if (g == Gestionnaire::openbox) {
        // openbox names itself on the root window before it is done
        // starting, and a window mapped in between can be lost to it: the
        // demo's then waits for ever. What it runs once started is the sign.
        std::string pret = suite + "/openbox-pret";
        gestionnaire = lance({"openbox", "--sm-disable", "--startup", "touch " + pret}, {"DISPLAY=" + affichage},
                             {}, "/dev/null");
        if (!jusqua(20s, [&] { return std::filesystem::exists(pret); })) {
            panne = "openbox did not finish starting within 20 s";
            return;
        }
    }
    panne = p.demarre(affichage);
}

void Harness::arrete_tout()
{
    if (plateforme) {
        EXPECT_EQ(plateforme->arrete(), "");
    }
    plateforme = nullptr;
    if (gestionnaire) {
        EXPECT_NE(arrete(gestionnaire), -1) << "the window manager had to be killed";
    }
    gestionnaire = 0;
    if (dpy)
        XCloseDisplay(dpy);
    dpy = nullptr;
    // Politely, so that the server removes its socket and lock file.
    if (xvfb) {
        EXPECT_NE(arrete(xvfb), -1) << "Xvfb had to be killed";
    }
    xvfb = 0;
    affichage.clear();
    if (!suite.empty())
        std::filesystem::remove_all(suite);
    suite.clear();
    tente = false;
    // No demo, server or helper of ours may be left, running or not reaped.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child process is left behind";
    EXPECT_EQ(errno, ECHILD);
}

void Harness::SetUp()
{
    ASSERT_TRUE(panne.empty()) << panne;
    ASSERT_NE(dpy, nullptr);
    std::string modele = suite + "/test-XXXXXX";
    ASSERT_NE(mkdtemp(modele.data()), nullptr);
    dossier = modele;
}

void Harness::TearDown()
{
    tue(demo);
    demo = 0;
    if (sans_ecran && plateforme) {
        EXPECT_TRUE(plateforme->apres_sans_affichage()) << "what the demo left running without a display stays";
    }
    sans_ecran = false;
    // The next test must find no window of this one: a message box left
    // open would keep its program alive.
    if (dpy && plateforme)
        jusqua(10s, [&] {
            for (bool c : {false, true})
                if (cherche_fenetre(dpy, plateforme->classe(c), Taille::quelconque))
                    return false;
            return true;
        });
    if (!dossier.empty())
        std::filesystem::remove_all(dossier);
    dossier.clear();
}

void Harness::recommence()
{
    TearDown();
    SetUp();
}

void Harness::demarre_demo(std::vector<std::string> env, bool c, std::vector<std::string> devant, bool sans_affichage)
{
    cale = c;
    sans_ecran = sans_ecran || sans_affichage;
    for (const std::string &e : plateforme->env(*this, cale))
        if (!sans_affichage || e.rfind("DISPLAY=", 0) != 0)
            env.push_back(e);
    for (const std::string &a : plateforme->commande(cale))
        devant.push_back(a);
    std::vector<std::string> retirer;
    if (sans_affichage)
        retirer = {"DISPLAY", "WAYLAND_DISPLAY"};
    demo = lance(devant, env, retirer, dossier + "/sortie", plateforme->terminal());
}

int Harness::statut_demo(std::chrono::milliseconds delai)
{
    int statut = attend(demo, delai);
    if (statut != -1)
        demo = 0;
    return statut;
}

int Harness::fin_demo(std::chrono::milliseconds delai)
{
    int statut = statut_demo(delai);
    return statut != -1 && WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

Window Harness::fenetre(bool boite) const
{
    return cherche_fenetre(dpy, plateforme->classe(cale), boite ? Taille::autre : plateforme->taille);
}

Window Harness::attend_fenetre(bool boite)
{
    Window w = 0;
    if (jusqua(20s, [&] { return (w = fenetre(boite)) != 0; }))
        return w;
    bool fini = statut_demo(0ms) != -1;
    ADD_FAILURE() << "no " << (boite ? "message box" : "window") << " within 20 s; the demo "
                  << (fini ? "has ended" : "runs") << " and said:\n"
                  << fichier("sortie") << "\nWindows on screen:\n"
                  << liste_fenetres(dpy);
    return 0;
}

// Whether the part of the window on the screen has a pixel that is not
// black: under openbox, the title bar pushes the foot of a window the
// screen's size off it, and the X server reads back none of a window that
// does not lie wholly on the screen.
static bool allumee(Display *dpy, Window w)
{
    Window racine = DefaultRootWindow(dpy), enfant;
    XWindowAttributes a, r;
    int x, y;
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable || !XGetWindowAttributes(dpy, racine, &r) ||
        !XTranslateCoordinates(dpy, w, racine, 0, 0, &x, &y, &enfant))
        return false;
    int x0 = std::max(0, -x), y0 = std::max(0, -y);
    int x1 = std::min(a.width, r.width - x), y1 = std::min(a.height, r.height - y);
    if (x1 <= x0 || y1 <= y0)
        return false;
    XImage *im = XGetImage(dpy, w, x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
    if (!im)
        return false;
    bool allume = false;
    for (int i = 0; i < y1 - y0 && !allume; i++)
        for (int j = 0; j < x1 - x0 && !allume; j++)
            allume = XGetPixel(im, j, i) != 0;
    XDestroyImage(im);
    return allume;
}

bool Harness::attend_images(Window w)
{
    // The hooks log the first frame's copy to the screen. Under openbox
    // the window can stay black on a screen it does not fit.
    if (cale)
        return attend_ligne("blit screen 0 0 0 0 800 600");
    int fois = 0;
    return jusqua(20s, [&] {
        // As in ecarts: Wine may hold back what was drawn until the
        // window's thread handles a message.
        xdotool({"mousemove", "--window", std::to_string(w), std::to_string(300 + fois++ % 2), "300"});
        return allumee(dpy, w);
    });
}

int Harness::ecarts(Window w, BITMAP *page, Capture &c)
{
    // Widened as Allegro widens them (Lignes.WideningIsTheLibrarys).
    return ecarts(w, c, [&](int i, int j) {
        const RGB &k = pal[page->line[i][j]];
        return (uint32_t)(huit_bits(k.r) << 16 | huit_bits(k.g) << 8 | huit_bits(k.b));
    });
}

void Harness::xdotool(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(execute(args, {"DISPLAY=" + affichage}), 0) << args[1];
}

void Harness::touche(const std::string &nom, bool bas)
{
    xdotool({bas ? "keydown" : "keyup", nom});
}

// The library's scancode for the X name of a key the tests press.
static int scancode(const std::string &nom)
{
    if (nom == "Return")
        return KEY_ENTER;
    if (nom == "KP_Enter")
        return KEY_ENTER_PAD;
    if (nom == "Escape")
        return KEY_ESC;
    ADD_FAILURE() << "no scancode known for " << nom;
    return 0;
}

std::vector<long> Harness::vues(const std::string &nom, bool bas) const
{
    std::string debut = "touche " + std::to_string(scancode(nom)) + (bas ? " bas " : " haut ");
    std::string journal = fichier("journal");
    std::vector<long> images;
    for (size_t p = 0; (p = journal.find(debut, p)) != std::string::npos; p += debut.size())
        if (p == 0 || journal[p - 1] == '\n')
            images.push_back(std::atol(journal.c_str() + p + debut.size()));
    return images;
}

bool Harness::touche_vue(const std::string &nom, bool bas, std::chrono::seconds delai)
{
    size_t avant = vues(nom, bas).size();
    touche(nom, bas);
    return jusqua(delai, [&] { return vues(nom, bas).size() > avant; });
}

long Harness::images_montrees() const
{
    return std::atol(fichier("compte").c_str());
}

void Harness::pointe(Window w)
{
    xdotool({"mousemove", "--window", std::to_string(w), "400", "300"});
    if (gestionnaire)
        xdotool({"windowfocus", "--sync", std::to_string(w)});
}

void Harness::reprend_avec(const std::string &nom, std::chrono::seconds delai)
{
    ASSERT_TRUE(touche_vue(nom, true, delai))
        << "the library's key table never had " << nom << " down; the hooks' journal:\n" << fichier("journal");
    reprend();
}

// _NET_ACTIVE_WINDOW: the window the window manager holds as active.
static Window actif(Display *dpy)
{
    Atom nom = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), type;
    int format;
    unsigned long n, reste;
    unsigned char *valeur = nullptr;
    Window w = 0;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), nom, 0, 1, False, XA_WINDOW, &type, &format, &n, &reste,
                           &valeur) == Success &&
        valeur && n == 1 && format == 32)
        w = *(Window *)valeur;
    if (valeur)
        XFree(valeur);
    return w;
}

void Harness::ferme(const std::string &comment, Window w)
{
    if (comment == "wmctrl -c") {
        ASSERT_EQ(execute({"wmctrl", "-i", "-c", std::to_string(w)}, {"DISPLAY=" + affichage}), 0);
    } else {
        // openbox closes the window it holds as active, which it says on
        // the root window once it has seen the focus come.
        xdotool({"windowfocus", "--sync", std::to_string(w)});
        ASSERT_TRUE(jusqua(10s, [&] { return actif(dpy) == w; })) << "openbox never made the window active";
        xdotool({"key", "alt+F4"});
    }
}

void Harness::quitte()
{
    int statut = -1;
    EXPECT_TRUE(appuie("Escape", [&] { return (statut = statut_demo(0ms)) != -1; }))
        << "still running 20 s after Escape went down";
    EXPECT_TRUE(statut != -1 && WIFEXITED(statut) && WEXITSTATUS(statut) == 0)
        << "wait status " << statut << ", said:\n" << fichier("sortie");
}

bool Harness::attend_ligne(const std::string &ligne, std::chrono::seconds delai)
{
    return jusqua(delai, [&] { return fichier("journal").find(ligne + "\n") != std::string::npos; });
}

void Fenetre::SetUp()
{
    if (!tente)
        demarre_tout(*GetParam(), Gestionnaire::aucun);
    Harness::SetUp();
}

void FenetreOpenbox::SetUp()
{
    if (!tente)
        demarre_tout(*GetParam(), Gestionnaire::openbox);
    Harness::SetUp();
}
