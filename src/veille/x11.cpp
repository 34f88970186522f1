// feu-veille: the fire as an xscreensaver hack. It draws into the window
// xscreensaver gives it (--root with XSCREENSAVER_WINDOW, or --window-id
// for the settings' preview), or, run by hand, into a window of its own; at
// a steady pace, the page scaled into whatever size the window has, until
// it is killed. SIGTERM ends it at once, as it does xscreensaver's own.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XShm.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <vector>

#include "veille/ligne.h"
#include "veille/veille.h"
#include "version.h"

static const char *aide =
    "Usage: feu-veille [OPTION]...\n"
    "The fire of the feu demo as a screensaver, for xscreensaver: bursts of\n"
    "particles thrown from random points for as long as it runs, the 800x600\n"
    "picture scaled to fit the window with its proportions kept.\n"
    "Without --root or --window-id, it opens a window of its own; Escape, q\n"
    "or closing it quits.\n"
    "\n"
    "      --root            draw on xscreensaver's window (XSCREENSAVER_WINDOW),\n"
    "                          or on the root window without it\n"
    "      --window-id ID    draw on the window ID (decimal, or hex as 0x2a00004)\n"
    "      --delay N         microseconds from one frame to the next, 1000 to\n"
    "                          1000000 (default 16667: 60 frames a second)\n"
    "      --bursts N        bursts a minute, 1 to 600 (default 20)\n"
    "      --seed N          the seed, 0 to 4294967295 (default: from the clock\n"
    "                          and the window, so each monitor has its own fire)\n"
    "      --frames N        stop after frame N, 1 to 100000, and keep it shown\n"
    "      --schedule N      print the frames among the first N at whose top a\n"
    "                          burst is thrown, as feu-film's --enter takes them,\n"
    "                          and exit\n"
    "      --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "\n"
    "With the same --seed, --delay and --bursts, feu-film --seed S --enter LIST\n"
    "renders the same frames, LIST being what --schedule prints.\n"
    "Exit status: 0 when its own window is closed, 1 when it cannot draw, 2 for\n"
    "a wrong command line.\n";

static VEILLE veille;

static Display *dpy;
static Window fenetre;
static bool propre;         // a window of our own
static Atom fermeture;      // WM_DELETE_WINDOW
static Visual *visuel;
static int profondeur;
static GC gc;
static int largeur, hauteur;
static CADRE cadre;
static XImage *image;
static XShmSegmentInfo segment;
static bool partagee;       // image is in shared memory
static bool directe;        // its rows are 16- or 32-bit pixels in our byte order
static std::vector<uint32_t> tampon;  // otherwise, drawn here first
static std::vector<int> colonnes;
static uint32_t pixels[256];
static bool bords;          // the black around the page needs drawing
static bool tout;           // and the whole box, not only what changed
static unsigned char copie[600][800];  // the page as last drawn
static bool changees[600];

[[noreturn]] static void meurt(const char *message)
{
    fprintf(stderr, "feu-veille: %s\n", message);
    exit(1);
}

static int erreur_shm;

static int note_erreur(Display *, XErrorEvent *)
{
    erreur_shm = 1;
    return 0;
}

static int erreur_x(Display *d, XErrorEvent *e)
{
    char texte[256];
    XGetErrorText(d, e->error_code, texte, sizeof texte);
    fprintf(stderr, "feu-veille: X error on 0x%lx: %s\n", e->resourceid, texte);
    exit(1);
}

static void libere_image()
{
    if (!image)
        return;
    if (partagee) {
        XShmDetach(dpy, &segment);
        XSync(dpy, False);
        shmdt(segment.shmaddr);
    }
    if (partagee)
        image->data = nullptr;  // shmdt let it go; XDestroyImage would free it
    XDestroyImage(image);
    image = nullptr;
}

// Shared memory first: the server reads the frame where it is, with no
// copy through the socket. A remote server, or one without the extension,
// gets it through XPutImage.
static XImage *image_partagee(int l, int h)
{
    if (!XShmQueryExtension(dpy))
        return nullptr;
    XImage *im = XShmCreateImage(dpy, visuel, profondeur, ZPixmap, nullptr, &segment, l, h);
    if (!im)
        return nullptr;
    segment.shmid = shmget(IPC_PRIVATE, (size_t)im->bytes_per_line * h, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(im);
        return nullptr;
    }
    segment.shmaddr = im->data = (char *)shmat(segment.shmid, nullptr, 0);
    segment.readOnly = False;
    bool attache = false;
    if (segment.shmaddr != (char *)-1) {
        erreur_shm = 0;
        XErrorHandler avant = XSetErrorHandler(note_erreur);
        attache = XShmAttach(dpy, &segment);
        XSync(dpy, False);
        XSetErrorHandler(avant);
        attache = attache && !erreur_shm;
    }
    // Marked for removal now: it goes when both sides have let it go, even
    // if this process is killed.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attache) {
        if (segment.shmaddr != (char *)-1)
            shmdt(segment.shmaddr);
        im->data = nullptr;
        XDestroyImage(im);
        return nullptr;
    }
    return im;
}

static void nouvelle_taille(int l, int h)
{
    largeur = l;
    hauteur = h;
    cadre = veille_cadre(l, h);
    libere_image();
    bords = tout = true;
    if (cadre.largeur <= 0 || cadre.hauteur <= 0)
        return;
    colonnes.resize(cadre.largeur);
    image = image_partagee(cadre.largeur, cadre.hauteur);
    partagee = image != nullptr;
    if (!image) {
        image = XCreateImage(dpy, visuel, profondeur, ZPixmap, 0, nullptr, cadre.largeur, cadre.hauteur, 32, 0);
        if (!image)
            meurt("cannot make an image of the window's size");
        image->data = (char *)calloc((size_t)image->bytes_per_line, cadre.hauteur);
        if (!image->data)
            meurt("out of memory for the window's image");
    }
    uint16_t un = 1;
    bool petit_boutiste = *(unsigned char *)&un == 1;
    directe = (image->bits_per_pixel == 16 || image->bits_per_pixel == 32) &&
              image->byte_order == (petit_boutiste ? LSBFirst : MSBFirst);
    if (!directe)
        tampon.resize((size_t)cadre.largeur * cadre.hauteur);
}

static void montre()
{
    if (bords) {
        // The black around the box: above and below, then beside it.
        XSetForeground(dpy, gc, pixels[0]);
        XFillRectangle(dpy, fenetre, gc, 0, 0, largeur, cadre.y);
        XFillRectangle(dpy, fenetre, gc, 0, cadre.y + cadre.hauteur, largeur, hauteur - cadre.y - cadre.hauteur);
        XFillRectangle(dpy, fenetre, gc, 0, cadre.y, cadre.x, cadre.hauteur);
        XFillRectangle(dpy, fenetre, gc, cadre.x + cadre.largeur, cadre.y, largeur - cadre.x - cadre.largeur,
                       cadre.hauteur);
        bords = false;
    }
    int y0, y1;
    bool change = veille_bande(&veille, cadre, copie, changees, &y0, &y1);
    if (!image || (!tout && !change))
        return;
    // The whole box when it is new, or drawn the slow way.
    bool entiere = tout || !directe;
    if (entiere)
        y0 = 0, y1 = cadre.hauteur;
    if (directe) {
        veille_dessine(&veille, pixels, cadre, image->data, image->bytes_per_line, image->bits_per_pixel / 8,
                       colonnes.data(), entiere ? nullptr : changees);
    } else {
        // 24-bit pixels, or another byte order: slow, but right.
        veille_dessine(&veille, pixels, cadre, tampon.data(), cadre.largeur * 4, 4, colonnes.data());
        for (int y = 0; y < cadre.hauteur; y++)
            for (int x = 0; x < cadre.largeur; x++)
                XPutPixel(image, x, y, tampon[(size_t)y * cadre.largeur + x]);
    }
    tout = false;
    if (y1 <= y0)
        return;
    if (partagee)
        XShmPutImage(dpy, fenetre, gc, image, 0, y0, cadre.x, cadre.y + y0, cadre.largeur, y1 - y0, False);
    else
        XPutImage(dpy, fenetre, gc, image, 0, y0, cadre.x, cadre.y + y0, cadre.largeur, y1 - y0);
    // The server has read the image before the next frame writes it, and
    // a slow server slows the pace rather than piling frames up.
    XSync(dpy, False);
}

// Handles what the window system said; false once our own window is closed.
static bool evenement(const XEvent &e)
{
    switch (e.type) {
    case ConfigureNotify:
        if (e.xconfigure.window == fenetre &&
            (e.xconfigure.width != largeur || e.xconfigure.height != hauteur))
            nouvelle_taille(e.xconfigure.width, e.xconfigure.height);
        break;
    case Expose:
        bords = tout = true;
        break;
    case ClientMessage:
        if ((Atom)e.xclient.data.l[0] == fermeture)
            return false;
        break;
    case KeyPress: {
        KeySym k = XLookupKeysym((XKeyEvent *)&e.xkey, 0);
        if (k == XK_Escape || k == XK_q)
            return false;
        break;
    }
    }
    return true;
}

static long long maintenant()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void dort_jusqua(long long echeance)
{
    struct timespec t = {(time_t)(echeance / 1000000000), (long)(echeance % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

static Window ouvre_fenetre()
{
    int ecran = DefaultScreen(dpy);
    Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, ecran), 0, 0, 800, 600, 0, BlackPixel(dpy, ecran),
                                   BlackPixel(dpy, ecran));
    XStoreName(dpy, w, "feu-veille");
    XClassHint classe = {(char *)"feu-veille", (char *)"Feu-veille"};
    XSetClassHint(dpy, w, &classe);
    fermeture = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, w, &fermeture, 1);
    XMapWindow(dpy, w);
    return w;
}

int main(int argc, char **argv)
{
    OPTIONS o;
    std::string faute;
    switch (lit_options(argc, argv, &o, &faute)) {
    case VEILLE_AIDE: fputs(aide, stdout); return 0;
    case VEILLE_VERSION: puts("feu-veille " FEU_VERSION); return 0;
    case VEILLE_REFUS:
        fprintf(stderr, "feu-veille: %s (see feu-veille --help)\n", faute.c_str());
        return 2;
    case VEILLE_LISTE:
        printf("%s\n", calendrier_liste((unsigned)(o.graine_donnee ? o.graine : time(nullptr)),
                                         calendrier_intervalle(o.delai, o.rafales), o.liste)
                           .c_str());
        return 0;
    case VEILLE_DESSINE: break;
    }

    dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "feu-veille: cannot open the display '%s'\n", XDisplayName(nullptr));
        return 1;
    }
    XSetErrorHandler(erreur_x);
    fenetre = o.fenetre;
    if (o.racine) {
        const char *donnee = getenv("XSCREENSAVER_WINDOW");
        fenetre = donnee && *donnee ? lit_fenetre(donnee) : RootWindow(dpy, DefaultScreen(dpy));
        if (!fenetre)
            meurt("XSCREENSAVER_WINDOW is not a window id");
    }
    propre = !fenetre;
    if (propre)
        fenetre = ouvre_fenetre();

    XWindowAttributes a;
    XGetWindowAttributes(dpy, fenetre, &a);
    visuel = a.visual;
    profondeur = a.depth;
    if (visuel->c_class != TrueColor)
        meurt("the window's visual is not TrueColor: only 16-, 24- and 32-bit colour screens are drawn on");
    XSelectInput(dpy, fenetre, StructureNotifyMask | ExposureMask | (propre ? KeyPressMask : 0));
    gc = XCreateGC(dpy, fenetre, 0, nullptr);

    unsigned graine = o.graine_donnee ? (unsigned)o.graine
                                      : veille_graine((unsigned)time(nullptr), fenetre, (unsigned)getpid());
    veille_demarre(&veille, graine, calendrier_intervalle(o.delai, o.rafales));
    veille_pixels(veille.couleurs, visuel->red_mask, visuel->green_mask, visuel->blue_mask, pixels);
    nouvelle_taille(a.width, a.height);

    long long periode = o.delai * 1000LL, echeance = maintenant();
    bool fige = false;
    for (;;) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (!evenement(e))
                return 0;
        }
        if (!fige) {
            veille_image(&veille);
            fige = o.images && veille.images >= o.images;
        }
        montre();
        if (fige) {
            // The last frame stays: drawn again when the window asks.
            XEvent e;
            XPeekEvent(dpy, &e);
            continue;
        }
        dort_jusqua(echeance);
        echeance = veille_echeance(echeance, maintenant(), periode);
    }
}
