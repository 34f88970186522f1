// feu-film's command line, read without acting on it: what to do, with the
// settings, or the one line that says what is wrong. Apart from film.cpp so
// that the tests and the fuzzer can read command lines by the thousand.
#pragma once

#include <string>
#include <vector>

#include "effect/reglages.h"

struct LIGNE {
    const char *sortie = nullptr;  // -o's FILE, in argv; "-" for standard output
    long long graine = 0;          // the default is the caller's
    int images = 300, ips = 50, chaque = 1, echelle = 1;
    std::vector<PLAGE> entree;
};

enum ACTION { RENDU, AIDE, VERSION, REFUS };

// getopt_long is started afresh, and reorders argv as it does. On REFUS,
// *faute is the line to show, one line whatever the user typed.
ACTION lit_ligne(int argc, char **argv, LIGNE *l, std::string *faute);
