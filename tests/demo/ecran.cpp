/*
 * Starts a private X server and reads windows back from it through Xlib. The server comes first:
 * its display string is what callers open to get the connection the other functions take. A window
 * is then found by walking the tree from the root, and its pixels are copied into a plain
 * structure that outlives the X image. The functions share no state, and failure comes back as 0
 * or an empty result.
 */
#include "ecran.h"

#include <X11/Xutil.h>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "processus.h"

using namespace std::chrono_literals;

pid_t xvfb_demarre(const std::string &ecran, const std::string &journal, std::string &affichage,
                   std::string &panne)
{
    int tube[2];
    if (pipe(tube) != 0) {
        panne = "no pipe for the display number";
        return 0;
    }
    // Only the read end is closed on exec: the server must inherit the write end, whose descriptor
    // number is on its command line.
    fcntl(tube[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(tube[1]), "-nolisten", "tcp", "-noreset"};
    std::stringstream ecrans(ecran);
    std::string un;
    // "800x600x8 640x480x24" becomes "-screen 0 800x600x8 -screen 1 640x480x24".
    for (int n = 0; ecrans >> un; n++)
        argv.insert(argv.end(), {"-screen", std::to_string(n), un});
    pid_t xvfb = lance(argv, {}, {}, journal);
    // With our copy of the write end gone, a server that dies early gives end of file at once
    // instead of a wait for the timeout.
    close(tube[1]);
    pollfd p{tube[0], POLLIN, 0};
    std::string numero;
    char c;
    // The 10 s limit applies to each byte, not to the whole number; the newline marks it complete.
    while (poll(&p, 1, 10000) > 0 && read(tube[0], &c, 1) == 1 && c != '\n')
        numero += c;
    close(tube[0]);
    Display *essai = numero.empty() ? nullptr : XOpenDisplay((":" + numero).c_str());
    if (!essai) {
        // A status of -1 means no end was seen within the second, so the process is killed;
        // otherwise its exit status goes into the message.
        int statut = attend(xvfb, 1s);
        if (statut == -1)
            tue(xvfb);
        std::string dit = lit_fichier(journal);
        panne = "Xvfb did not start (" +
                (numero.empty() ? std::string("it gave no display number")
                                : "display :" + numero + " could not be opened") +
                (statut != -1 && WIFEXITED(statut) ? ", exit status " + std::to_string(WEXITSTATUS(statut))
                                                   : std::string()) +
                "). " + (dit.empty() ? std::string("It said nothing: is it installed?") : "It said:\n" + dit);
        return 0;
    }
    XCloseDisplay(essai);
    affichage = ":" + numero;
    return xvfb;
}

Capture capture(Display *dpy, Window w)
{
    Capture c;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a))
        return c;
    XImage *x = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!x)
        return c;
    // Sizes are set only once the image is in hand, so a failed capture stays 0x0 with no pixels.
    c.largeur = a.width;
    c.hauteur = a.height;
    // On a palette screen a pixel is an entry of the window's colour map.
    std::vector<uint32_t> table;
    if (a.visual->c_class == PseudoColor) {
        std::vector<XColor> couleurs(a.visual->map_entries);
        for (size_t k = 0; k < couleurs.size(); k++)
            couleurs[k].pixel = k;
        XQueryColors(dpy, a.colormap, couleurs.data(), couleurs.size());
        // XColor channels have 16 bits and the high byte is kept: 0xffff, 0x8000, 0 gives
        // 0xff8000.
        for (const XColor &k : couleurs)
            table.push_back((k.red >> 8) << 16 | (k.green >> 8) << 8 | k.blue >> 8);
    }
    for (int i = 0; i < a.height; i++)
        for (int j = 0; j < a.width; j++) {
            unsigned long p = XGetPixel(x, j, i);
            if (!table.empty()) {
                // The top byte is set, so a pixel outside the map equals no 0xRRGGBB colour.
                c.pixels.push_back(p < table.size() ? table[p] : 0xffffffff);
                continue;
            }
            // A red mask of 0xff0000 has 16 trailing zeros, so pixel 0x123456 gives 0x12.
            uint32_t r = (p & x->red_mask) >> __builtin_ctzl(x->red_mask);
            uint32_t g = (p & x->green_mask) >> __builtin_ctzl(x->green_mask);
            uint32_t b = (p & x->blue_mask) >> __builtin_ctzl(x->blue_mask);
            c.pixels.push_back(r << 16 | g << 8 | b);
        }
    XDestroyImage(x);
    return c;
}

Window cherche_fenetre(Display *dpy, const std::string &classe, Taille taille, Window w)
{
    // Only the outer call passes 0; recursive calls pass a child's id and skip the sync.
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
        if (nous && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable && a.width > 1 &&
            a.height > 1) {
            bool page = a.width == 800 && a.height == 600;
            // For Taille::autre, a 300x120 window compares false with false and matches, while
            // 800x600 does not.
            if (taille == Taille::quelconque || page == (taille == Taille::page))
                return w;
        }
    }
    Window racine, parent, *enfants = nullptr;
    unsigned n = 0;
    Window trouvee = 0;
    if (XQueryTree(dpy, w, &racine, &parent, &enfants, &n)) {
        // A window that fails the test is still searched below, so one inside a window manager's
        // frame is found.
        for (unsigned i = 0; i < n && !trouvee; i++)
            trouvee = cherche_fenetre(dpy, classe, taille, enfants[i]);
        XFree(enfants);
    }
    return trouvee;
}

std::string liste_fenetres(Display *dpy, Window w)
{
    std::string r;
    if (!w)
        w = DefaultRootWindow(dpy);
    XClassHint ch;
    XWindowAttributes a;
    // Windows without a class add no line, but their children are still visited.
    if (XGetClassHint(dpy, w, &ch)) {
        if (XGetWindowAttributes(dpy, w, &a))
            r += std::string(ch.res_class) + " " + std::to_string(a.width) + "x" + std::to_string(a.height) +
                 (a.map_state == IsViewable ? " shown\n" : " hidden\n");
        XFree(ch.res_name);
        XFree(ch.res_class);
    }
    Window racine, parent, *enfants = nullptr;
    unsigned n = 0;
    if (XQueryTree(dpy, w, &racine, &parent, &enfants, &n)) {
        for (unsigned i = 0; i < n; i++)
            r += liste_fenetres(dpy, enfants[i]);
        XFree(enfants);
    }
    return r;
}
