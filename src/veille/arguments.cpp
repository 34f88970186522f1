/*
 * Reads a screensaver's command line in one pass, p moving from the sign to the letter and then to
 * the window number, with n marking the end less trailing blanks. The first thing wrong ends the
 * reading through refus, which quotes the whole line.
 */
#include "arguments.h"

#include <cctype>

#include "effect/reglages.h"

static bool blanc(char c)
{
    return c == ' ' || c == '\t';
}

static ARGUMENTS refus(const std::string &ligne, const std::string &pourquoi)
{
    // A fresh ARGUMENTS: its mode stays at the default, SCR_REFUS, whatever letter had been read.
    ARGUMENTS a;
    a.faute = "feu.scr cannot take '" + lisible(ligne) + "': " + pourquoi +
              ".\n\nIt takes /s to run, /p HWND to show in a preview window, or /c for its settings.";
    return a;
}

ARGUMENTS lit_arguments(const std::string &ligne)
{
    size_t p = 0, n = ligne.size();
    while (p < n && blanc(ligne[p]))
        p++;
    while (n > p && blanc(ligne[n - 1]))
        n--;
    ARGUMENTS a;
    if (p == n) {
        // As Explorer's "Configure" does for a file opened without a verb.
        a.mode = SCR_REGLAGES;
        return a;
    }
    if (ligne[p] != '/' && ligne[p] != '-')
        return refus(ligne, "an argument starts with / or -");
    if (p + 1 == n)
        return refus(ligne, "a letter must follow the " + std::string(1, ligne[p]));
    char lettre = (char)std::tolower((unsigned char)ligne[p + 1]);
    switch (lettre) {
    case 's': a.mode = SCR_PLEIN; break;
    case 'p': a.mode = SCR_APERCU; break;
    case 'c': a.mode = SCR_REGLAGES; break;
    default: return refus(ligne, std::string("/") + ligne[p + 1] + " is none of /s, /p or /c");
    }
    p += 2;
    // /p1234 is refused here, while /p:1234 and /p 1234 go on.
    if (p < n && ligne[p] != ':' && !blanc(ligne[p]))
        return refus(ligne, "the letter must stand alone, or be followed by : or a space and a window");
    if (p < n && ligne[p] == ':')
        p++;
    while (p < n && blanc(ligne[p]))
        p++;
    if (p == n) {
        if (a.mode == SCR_APERCU)
            return refus(ligne, "/p needs the window to draw in, as /p 1234");
        return a;
    }
    if (a.mode == SCR_PLEIN)
        return refus(ligne, "/s takes no window");
    uint64_t h = 0;
    for (; p < n; p++) {
        if (!std::isdigit((unsigned char)ligne[p]))
            return refus(ligne, "a window is a whole number in decimal");
        unsigned d = (unsigned)(ligne[p] - '0');
        // Tested before multiplying, as h * 10 + d could wrap round: 18446744073709551615 passes,
        // and one more is refused at its last digit.
        if (h > (UINT64_MAX - d) / 10)
            return refus(ligne, "that window number is too large");
        h = h * 10 + d;
    }
    // In fenetre 0 means that no window was given, so it can't be one.
    if (!h)
        return refus(ligne, "0 is no window");
    a.fenetre = h;
    return a;
}
