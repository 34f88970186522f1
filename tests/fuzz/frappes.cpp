// lit_frappes on any list and last frame, and dans on what it read: a list
// taken is the text's ranges, in order, none past the last frame, and dans
// agrees with a straight scan of the text's ranges; a refusal leaves no
// range, and is one line.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "proprietes.h"

namespace {

// Decimal digits compared as numbers, however long.
int compare(std::string x, std::string y)
{
    x.erase(0, x.find_first_not_of('0') == std::string::npos ? x.size() : x.find_first_not_of('0'));
    y.erase(0, y.find_first_not_of('0') == std::string::npos ? y.size() : y.find_first_not_of('0'));
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

struct Morceau {
    std::string de, a;
};

// The list cut at each comma and at the first dash of each piece; false when
// a piece is not digits, or digits-digits.
bool coupe(const std::string &liste, std::vector<Morceau> *morceaux)
{
    size_t debut = 0;
    for (;;) {
        size_t fin = liste.find(',', debut);
        std::string m = liste.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
        size_t tiret = m.find('-');
        Morceau p = {m.substr(0, tiret), tiret == std::string::npos ? m : m.substr(tiret + 1)};
        if (!tout_chiffres(p.de) || !tout_chiffres(p.a))
            return false;
        morceaux->push_back(p);
        if (fin == std::string::npos)
            return true;
        debut = fin + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    if (n < 2)
        return 0;
    entree_courante.assign((const char *)d, n);
    long long derniere = d[0] << 8 | d[1];
    if (derniere >= 60000)
        derniere = 0;  // no last frame, as on the page without frames
    std::string liste((const char *)d + 2, n - 2);
    std::vector<PLAGE> plages = {{7, 7}};
    std::string faute;
    bool pris = lit_frappes("enter", liste, derniere, &plages, &faute);

    // The list as the header says it must be: frames from 1, each range
    // forwards and after the one before, none past the last frame.
    std::vector<Morceau> morceaux;
    bool bon = liste.empty() || coupe(liste, &morceaux);
    std::string avant = "0", fin = std::to_string(derniere);
    for (const Morceau &m : morceaux) {
        bon = bon && compare(m.de, "0") > 0 && compare(m.a, m.de) >= 0 && compare(m.de, avant) > 0 &&
              (derniere == 0 || compare(m.a, fin) <= 0);
        avant = m.a;
    }
    verifie(pris == bon, pris ? "taken, though wrong" : "refused, though right", faute);
    if (!pris) {
        verifie(plages.empty(), "ranges left on a refusal");
        verifie(une_ligne(faute), "the message is not one line", lisible(faute));
        verifie(commence(faute, "enter: "), "the message does not start with the setting's name", faute);
        return 0;
    }
    verifie(plages.size() == morceaux.size(), "not one range per piece of the list");
    std::vector<long long> essais = {1, LLONG_MAX - 1};
    for (size_t i = 0; i < plages.size(); i++) {
        bool trop;
        long long de = valeur_sure(morceaux[i].de, &trop), a = valeur_sure(morceaux[i].a, &trop);
        verifie(plages[i].de == de && plages[i].a == a, "a range is not the text's",
                std::to_string(plages[i].de) + "-" + std::to_string(plages[i].a));
        for (long long k : {de - 1, de, de < LLONG_MAX ? de + 1 : de, a - 1, a, a < LLONG_MAX ? a + 1 : a})
            essais.push_back(k);
    }
    // Frames past LLONG_MAX - 1 share their value with larger ones: not asked.
    for (long long k : essais) {
        if (k < 1 || k >= LLONG_MAX)
            continue;
        bool vu = false;
        std::string t = std::to_string(k);
        for (const Morceau &m : morceaux)
            vu = vu || (compare(m.de, t) <= 0 && compare(t, m.a) <= 0);
        verifie(dans(plages, k) == vu, "dans disagrees with the list", "frame " + t);
    }
    return 0;
}
