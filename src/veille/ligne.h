// feu-veille's command line, read without acting on it, apart from the
// program so that the tests read command lines by the hundred.
#pragma once

#include <string>

#include "veille/veille.h"

struct OPTIONS {
    bool racine = false;         // --root: xscreensaver's window, or the root
    unsigned long fenetre = 0;   // --window-id: that window; 0 for none
    int delai = VEILLE_DELAI;
    int rafales = VEILLE_RAFALES;
    bool graine_donnee = false;
    long long graine = 0;
    long long images = 0;        // --frames: stop drawing after these; 0, never
    long long liste = 0;         // --schedule: the Enter frames among these
};

enum ACTION_VEILLE { VEILLE_DESSINE, VEILLE_AIDE, VEILLE_VERSION, VEILLE_LISTE, VEILLE_REFUS };

// One dash or two, as X programs take them (getopt_long_only). On
// VEILLE_REFUS, *faute is the one line to show.
ACTION_VEILLE lit_options(int argc, char **argv, OPTIONS *o, std::string *faute);

// A window id as X programs write it: decimal, or 0x and hex digits. 0 if
// the text is none.
unsigned long lit_fenetre(const char *texte);
