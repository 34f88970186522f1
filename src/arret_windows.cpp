#include "arret.h"

#include <allegro.h>
#include <winalleg.h>
#include <cstdio>
#include <io.h>

// Windows has no kill and no SIGTERM; from outside a console program gets
// Ctrl-C, which the system hands to the handler below on a thread of its
// own. Until the frames begin it ends the process at once, as SIGINT does
// on Linux then. From the first frame on, as SIGINT on Linux, it is only
// noted, and acted on once the loop has stopped: the frame is finished,
// the library shut down between frames from the main thread, and its Linux
// words said, so that both systems end the same way.

// feu.exe is a window program: from Explorer, no console opens with it.
// Started from a console, it joins it, before anything is said, so that
// its words are written there and Ctrl-C typed there reaches it. Output
// sent elsewhere (a file, a pipe) stays where it was sent.
static bool sortie_libre(FILE *f)
{
    intptr_t h = _get_osfhandle(_fileno(f));
    return h == -1 || h == -2 || h == 0;
}

static bool prend_console()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    if (sortie_libre(stdout))
        freopen("CONOUT$", "w", stdout);
    if (sortie_libre(stderr))
        freopen("CONOUT$", "w", stderr);
    return true;
}

static const bool console_prise = prend_console();

volatile sig_atomic_t arret_signal = 0;
std::atomic<bool> arret_fermeture{false};

static std::atomic<bool> images{false};

// Anything but Ctrl-C (Ctrl-Break, the console closed, the session ending)
// is left to the system's own handling.
static BOOL WINAPI console(DWORD evenement)
{
    if (evenement != CTRL_C_EVENT)
        return FALSE;
    // Windows' own handling, which Wine's does not follow: it exits with 0.
    if (!images)
        ExitProcess(STATUS_CONTROL_C_EXIT);
    arret_signal = SIGINT;
    return TRUE;
}

// Called from the library's window thread: only noted, like Ctrl-C.
static void ferme()
{
    arret_fermeture = true;
}

void arret_installe()
{
    SetConsoleCtrlHandler(console, TRUE);
    set_close_button_callback(ferme);
}

void arret_signaux()
{
    images = true;
    // Behind other windows the fire goes on, as X always lets it. Windows
    // would pause it there, and a Ctrl-C typed in the console with it: the
    // console takes the focus to type it.
    set_display_switch_mode(SWITCH_BACKGROUND);
}

void arret_termine()
{
    int s = arret_signal;
    allegro_exit();  // from the main thread, between frames: a clean shutdown
    fprintf(stderr, "Shutting down Allegro due to signal #%d\n", s);
    // What Windows gives a console program that Ctrl-C ends.
    ExitProcess(STATUS_CONTROL_C_EXIT);
}
