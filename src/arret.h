// Ending from outside: the close button, kill, Ctrl-C, or the X connection
// lost.
#pragma once

#include <atomic>
#include <csignal>

// The SIGTERM or SIGINT received, or 0. The frame loop stops on it.
extern volatile sig_atomic_t arret_signal;

// The window's close button, or a window manager's "close", was used. The
// frame loop stops on it as on Escape.
extern std::atomic<bool> arret_fermeture;

// Hears the close requests, and gives SIGTERM and SIGINT back their
// default action, which the library took over: until the frames begin they
// end the process at once. Call right after allegro_init.
void arret_installe();

// Takes SIGTERM and SIGINT over, to be acted on between frames. Call just
// before the first frame.
void arret_signaux();

// Shuts the library down, says so in the library's words, and ends the
// process by the signal. Does not return.
[[noreturn]] void arret_termine();
