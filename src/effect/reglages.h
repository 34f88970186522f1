// The settings that feu-film's command line, the web page's address and
// the screensaver's options share: the whole numbers with their limits,
// and the list of frames with Enter down. Read here only, for all, so that
// all take the same values and refuse the others in the same words.
// Nothing of Allegro, no printf: the page's module carries this too.
#pragma once

#include <string>
#include <vector>

enum REGLAGE { GRAINE, IMAGES, IPS, CHAQUE, ECHELLE, VITESSE, DELAI, RAFALES };

// Each setting's limits, so that a typo cannot ask for a day of work or a
// file of gigabytes. The seed: the demo keeps 32 bits of its clock, past
// which two numbers would give one film.
long long reglage_min(REGLAGE r);
long long reglage_max(REGLAGE r);

// The user's text as a message quotes it: each control character written
// out, as \n, \t or \x01, so that the message stays one line and shows
// what was typed.
std::string lisible(const std::string &texte);

// A whole number within r's limits, digits only, leading zeros allowed.
// nom is the setting as the user wrote it ("--frames", "frames") and starts
// the message; false with the message in *faute when the text is refused.
bool lit_nombre(REGLAGE r, const std::string &nom, const std::string &texte, long long *n, std::string *faute);

struct PLAGE {
    long long de, a;  // frames de to a, both in; a frame too large for a long long is LLONG_MAX
};

// "10-40,200": the frames at whose top Enter is down, counted from 1, in
// increasing order, none past derniere (0: no last frame). Empty, none.
bool lit_frappes(const std::string &nom, const std::string &liste, long long derniere, std::vector<PLAGE> *plages,
                 std::string *faute);

// Whether frame k is in one of the plages read above.
bool dans(const std::vector<PLAGE> &plages, long long k);
