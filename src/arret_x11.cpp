#include "arret.h"

#include <X11/Xlib.h>
#include <allegro.h>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

// Allegro's handler for SIGTERM and SIGINT shuts the library down and names
// the signal, but only if no thread is inside the library's X calls at that
// moment; otherwise it aborts without a word. Most of a frame is spent in
// such a call (the copy to the window), and the library's input thread makes
// them too. So the signal is only noted here, and acted on once the loop has
// stopped.
//
// The library's handler cannot be called even then: it tells "inside an X
// call" by a counter that its two threads change without a lock (the count
// goes down after the mutex is let go), so the counter drifts to 1 or -1 now
// and then, most often on a loaded machine, and the handler then ends the
// process silently. The library is shut down here instead, and its words
// are said here.
//
// Nothing looks at the note before the first frame, and the library can
// wait there for ever: set_gfx_mode waits, with no time limit, for a window
// manager to map the window. Until the frames begin, the two signals have
// their default action back instead of the library's handler: the process
// ends at once, by the signal, and the X server frees what it held.
//
// Xlib ends the process (exit(1), after its message) when the X connection
// is lost, from whichever thread was inside an X call. The library's exit
// routine must not run then: from the input thread it tore the library
// down under the main thread in the middle of a frame, which crashed; from
// the main thread, inside the library's own shutdown (a signal and a lost
// server at once, as when a session ends), it waited for its own lock and
// hung. So once the connection is lost, or from any thread but the main
// one, an exit ends the process at once with status 1. A write to the lost
// connection must reach Xlib as an error, not kill the process silently by
// SIGPIPE: the demo writes to nothing else, so that signal is ignored.

volatile sig_atomic_t arret_signal = 0;
std::atomic<bool> arret_fermeture{false};

static pthread_t principal;
static XIOErrorHandler xlib_perte;
static std::atomic<bool> connexion_perdue{false};

static void note(int signal)
{
    arret_signal = signal;
}

// Called from the library's input thread: only noted, like a signal.
static void ferme()
{
    arret_fermeture = true;
}

// Xlib's own handler says so and calls exit.
static int perte(Display *d)
{
    connexion_perdue = true;
    return xlib_perte(d);
}

// Runs before the library's exit routine, which was registered earlier.
static void sortie()
{
    if (connexion_perdue || !pthread_equal(pthread_self(), principal))
        _exit(1);
}

void arret_installe()
{
    principal = pthread_self();
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGPIPE, SIG_IGN);
    xlib_perte = XSetIOErrorHandler(perte);
    atexit(sortie);
    set_close_button_callback(ferme);
}

void arret_signaux()
{
    struct sigaction a = {};
    a.sa_handler = note;
    sigemptyset(&a.sa_mask);
    sigaction(SIGTERM, &a, nullptr);
    sigaction(SIGINT, &a, nullptr);
}

void arret_termine()
{
    int s = arret_signal;
    allegro_exit();  // from the main thread, between frames: a clean shutdown
    fprintf(stderr, "Shutting down Allegro due to signal #%d\n", s);
    signal(s, SIG_DFL);
    raise(s);
    _exit(128 + s);
}
