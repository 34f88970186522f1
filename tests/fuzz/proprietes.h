// What the fuzz targets share: how a property that fails is told, what a
// message must be, and the numbers of the settings read again the plain
// way, to hold the parser's own to them.
#pragma once

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "effect/reglages.h"

// The input being tried, shown when a property fails.
inline std::string entree_courante;

// A property that fails is a find: said with the input, then abort(), which
// libFuzzer and the replay both report as one.
inline void verifie(bool vrai, const char *propriete, const std::string &detail = "")
{
    if (vrai)
        return;
    std::fprintf(stderr, "property failed: %s%s%s\ninput: '%s'\n", propriete, detail.empty() ? "" : ": ",
                 detail.c_str(), lisible(entree_courante).c_str());
    std::abort();
}

// A message is one line, and not an empty one: no control character at all.
inline bool une_ligne(const std::string &m)
{
    for (unsigned char c : m)
        if (c < 32 || c == 127)
            return false;
    return !m.empty();
}

inline bool tout_chiffres(const std::string &t)
{
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
}

inline bool commence(const std::string &t, const std::string &debut)
{
    return t.compare(0, debut.size(), debut) == 0;
}

// Digits as a number, by another road than the parser's: in an unsigned
// 64-bit word, which holds any 19 digits. *trop when past LLONG_MAX, and
// then LLONG_MAX, as the header promises.
inline long long valeur_sure(const std::string &chiffres, bool *trop)
{
    size_t i = 0;
    while (i < chiffres.size() && chiffres[i] == '0')
        i++;
    *trop = chiffres.size() - i > 19;
    unsigned long long v = 0;
    for (; !*trop && i < chiffres.size(); i++)
        v = v * 10 + (chiffres[i] - '0');
    *trop = *trop || v > (unsigned long long)LLONG_MAX;
    return *trop ? LLONG_MAX : (long long)v;
}
