/* A window manager that maps nothing: it takes the root window's
 * substructure redirection, as every window manager does, then ignores
 * every request, so a program waiting for its window to show waits for
 * ever. On standard output: "pret" once it holds the root, then the id of
 * each window it was asked to map. Ends by SIGTERM.
 */
#include <X11/Xlib.h>
#include <stdio.h>

static int refus;

static int erreur(Display *d, XErrorEvent *e)
{
    (void)d;
    refus = e->error_code;
    return 0;
}

int main(void)
{
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(erreur);
    XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
    XSync(d, False);
    if (refus) {
        fprintf(stderr, "another window manager holds the root window\n");
        return 1;
    }
    printf("pret\n");
    fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapRequest) {
            printf("MapRequest 0x%lx\n", e.xmaprequest.window);
            fflush(stdout);
        }
    }
}
