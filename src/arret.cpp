#include "arret.h"

#include <allegro.h>
#include <pthread.h>
#include <unistd.h>

// Allegro's handler for SIGTERM and SIGINT shuts the library down and names
// the signal, but only if no thread is inside the library's X calls at that
// moment; otherwise it aborts without a word. Most of a frame is spent in
// such a call (the copy to the window), and the library's input thread makes
// them too. So the signal is only noted here, and the library's handler is
// called once the loop has stopped and the library is shut down.
//
// Xlib ends the process from the library's input thread when the X
// connection is lost. The library's exit routine then ran in that thread
// and tore the library down under the main thread in the middle of a frame,
// which crashed. An exit from any thread but the main one now ends the
// process at once, with the status Xlib gives (1), after Xlib's message.

volatile sig_atomic_t arret_signal = 0;

static struct sigaction allegro_term, allegro_int;
static pthread_t principal;

static void note(int signal)
{
    arret_signal = signal;
}

// Runs before the library's exit routine, which was registered earlier.
static void sortie()
{
    if (!pthread_equal(pthread_self(), principal))
        _exit(1);
}

void arret_installe()
{
    principal = pthread_self();
    struct sigaction a = {};
    a.sa_handler = note;
    sigemptyset(&a.sa_mask);
    sigaction(SIGTERM, &a, &allegro_term);
    sigaction(SIGINT, &a, &allegro_int);
    atexit(sortie);
}

void arret_termine()
{
    int s = arret_signal;
    const struct sigaction &allegro = s == SIGTERM ? allegro_term : allegro_int;
    allegro_exit();  // from the main thread, between frames: a clean shutdown
    // The library has put back the actions it found, so its handler now finds
    // it idle: it prints its message and raises the signal, which ends us.
    if (allegro.sa_handler != SIG_DFL && allegro.sa_handler != SIG_IGN)
        allegro.sa_handler(s);
    signal(s, SIG_DFL);
    raise(s);
    _exit(128 + s);
}
