// Ending from outside: kill, Ctrl-C, or the X connection lost.
#pragma once

#include <csignal>

// The SIGTERM or SIGINT received, or 0. The frame loop stops on it.
extern volatile sig_atomic_t arret_signal;

// Takes SIGTERM and SIGINT over from the library, to be acted on between
// frames. Call right after allegro_init.
void arret_installe();

// Shuts the library down, says so in the library's words, and ends the
// process by the signal. Does not return.
[[noreturn]] void arret_termine();
