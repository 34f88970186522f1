// The page's address path, web/feu_web.cpp built natively: its values
// written in as the page's script writes them (feu_texte), then read
// (feu_reglages). A refusal is one line, the length returned, about the
// first wrong value in the page's order; otherwise each value is within its
// limits, the one given or the default, and feu_frappe agrees with a
// straight scan of the Enter list.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "proprietes.h"

// The module's own stop: here, not the process's.
#define _Exit feu_web_arret
#include "web/feu_web.cpp"
#undef _Exit

namespace {

const char *const noms[PARAMETRES] = {"seed", "frames", "enter", "speed"};

// Frame k in the list's text, scanned the plain way (frames from 1 far
// below LLONG_MAX, where the stored values are exact).
bool dans_le_texte(const std::string &liste, long long k)
{
    size_t debut = 0;
    for (;;) {
        size_t fin = liste.find(',', debut);
        std::string m = liste.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
        size_t tiret = m.find('-');
        bool trop;
        long long de = valeur_sure(m.substr(0, tiret), &trop);
        long long a = tiret == std::string::npos ? de : valeur_sure(m.substr(tiret + 1), &trop);
        if (de <= k && k <= a)
            return true;
        if (fin == std::string::npos)
            return false;
        debut = fin + 1;
    }
}

}  // namespace

// Input: which values are given (a bit each), the clock's seconds (4
// bytes), then the values in the page's order, cut by 0xff bytes, which
// UTF-8 never has.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    if (n < 5)
        return 0;
    entree_courante.assign((const char *)d, n);
    // A fresh module, as each page load has.
    for (int q = 0; q < PARAMETRES; q++) {
        donnes[q] = false;
        textes[q].clear();
    }
    plages.clear();
    faute.clear();

    unsigned donne = d[0];
    double horloge = (double)((uint32_t)d[1] << 24 | (uint32_t)d[2] << 16 | (uint32_t)d[3] << 8 | d[4]);
    std::string valeurs[PARAMETRES];
    size_t i = 5;
    for (int q = 0; q < PARAMETRES; q++) {
        size_t fin = std::find(d + i, d + n, 0xff) - d;
        valeurs[q].assign((const char *)d + i, fin - i);
        i = fin < n ? fin + 1 : n;
        if (donne >> q & 1)
            memcpy(feu_texte(q, (int)valeurs[q].size()), valeurs[q].data(), valeurs[q].size());
    }
    int longueur = feu_reglages(horloge);

    // Each value given, by the parser alone, in the page's order.
    long long seed = (long long)horloge, frames = 0, speed = 1, v;
    std::string premiere;  // the first wrong one's name
    std::vector<PLAGE> p;
    std::string f;
    for (int q = 0; q < PARAMETRES && premiere.empty(); q++) {
        if (!(donne >> q & 1))
            continue;
        bool bon = q == ENTER ? lit_frappes("enter", valeurs[q], frames, &p, &f)
                              : lit_nombre(q == SEED ? GRAINE : q == FRAMES ? IMAGES : VITESSE, noms[q], valeurs[q],
                                           &v, &f);
        if (!bon)
            premiere = noms[q];
        else if (q != ENTER)
            (q == SEED ? seed : q == FRAMES ? frames : speed) = v;
    }
    if (!premiere.empty()) {
        std::string m(feu_faute(), longueur > 0 ? longueur : 0);
        verifie(longueur > 0, "no message for a wrong value", premiere);
        verifie(longueur == (int)strlen(feu_faute()), "the length returned is not the message's");
        verifie(une_ligne(m), "the message is not one line", lisible(m));
        verifie(commence(m, premiere + ": "), "the message is not about the first wrong value", m);
        return 0;
    }
    verifie(longueur == 0, "a message for right values", faute);
    verifie(feu_graine() == (unsigned)seed, "not the seed given, or the clock's");
    verifie(seed >= 0 && seed <= 4294967295LL, "the seed is past its limits");
    verifie(feu_images() == frames, "not the frames given, or none");
    verifie(frames == 0 || (frames >= 1 && frames <= feu_images_max()), "the frames are past their limits");
    verifie(feu_vitesse() == speed && speed >= 1 && speed <= 100, "not the speed given, or 1");
    std::vector<long long> essais = {1, 2, 3, frames, frames + 1};
    for (const PLAGE &q : plages)
        for (long long k : {q.de - 1, q.de, q.a, q.a < LLONG_MAX ? q.a + 1 : q.a})
            essais.push_back(k);
    for (long long k : essais) {
        // A double, as the page passes it, holds frames to 2^53 exactly.
        if (k < 1 || k > (1LL << 53))
            continue;
        bool vu = (donne >> ENTER & 1) && !valeurs[ENTER].empty() && dans_le_texte(valeurs[ENTER], k);
        verifie(feu_frappe((double)k) == vu, "feu_frappe disagrees with the list", std::to_string(k));
        verifie(!vu || frames == 0 || k <= frames, "Enter down past the last frame", std::to_string(k));
    }
    return 0;
}
