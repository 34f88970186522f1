#include "reglages.h"

#include <algorithm>
#include <climits>

static const long long bornes[][2] = {
    {0, 4294967295LL},  // GRAINE
    {1, 100000},        // IMAGES
    {1, 50},            // IPS: the fastest rate browsers honour for a GIF
    {1, 100000},        // CHAQUE
    {1, 4},             // ECHELLE
    {1, 100},           // VITESSE: frames per display refresh
    {1000, 1000000},    // DELAI: microseconds a frame, 1000 to 1 a second
    {1, 600},           // RAFALES: bursts a minute
};

long long reglage_min(REGLAGE r)
{
    return bornes[r][0];
}

long long reglage_max(REGLAGE r)
{
    return bornes[r][1];
}

static bool chiffres(const std::string &texte)
{
    return !texte.empty() && texte.find_first_not_of("0123456789") == std::string::npos;
}

// A number written out; std::to_string would bring printf into the module.
static std::string ecrit(long long n)
{
    std::string s;
    do {
        s.insert(s.begin(), char('0' + n % 10));
        n /= 10;
    } while (n > 0);
    return s;
}

// The digits without their leading zeros: "" for zero. Two such compare as
// numbers by length, then as text, however long.
static std::string sans_zeros(const std::string &texte)
{
    return texte.substr(std::min(texte.find_first_not_of('0'), texte.size()));
}

static int compare(const std::string &x, const std::string &y)
{
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

// Exact up to LLONG_MAX; past it no frame or limit is ever reached, and
// LLONG_MAX will do.
static long long valeur(const std::string &chiffres)
{
    static const std::string plus_grand = ecrit(LLONG_MAX);
    std::string s = sans_zeros(chiffres);
    if (compare(s, plus_grand) > 0)
        return LLONG_MAX;
    long long n = 0;
    for (char c : s)
        n = n * 10 + (c - '0');
    return n;
}

std::string lisible(const std::string &texte)
{
    static const char hex[] = "0123456789abcdef", lettres[] = "abtnvfr";  // \a to \r, 7 to 13
    std::string s;
    for (char c : texte) {
        unsigned char u = (unsigned char)c;
        if (u >= 7 && u <= 13)
            s += {'\\', lettres[u - 7]};
        else if (u < 32 || u == 127)
            s += {'\\', 'x', hex[u >> 4], hex[u & 15]};
        else
            s += c;
    }
    return s;
}

bool lit_nombre(REGLAGE r, const std::string &nom, const std::string &texte, long long *n, std::string *faute)
{
    if (texte.size() > 1 && texte[0] == '-' && chiffres(texte.substr(1))) {
        *faute = nom + ": " + texte + " must not be negative";
        return false;
    }
    if (!chiffres(texte)) {
        *faute = nom + ": '" + lisible(texte) + "' is not a whole number";
        return false;
    }
    long long v = valeur(texte);
    if (v < reglage_min(r) || v > reglage_max(r)) {
        *faute = nom + ": " + texte + " is not between " + ecrit(reglage_min(r)) + " and " + ecrit(reglage_max(r));
        return false;
    }
    *n = v;
    return true;
}

bool lit_frappes(const std::string &nom, const std::string &liste, long long derniere, std::vector<PLAGE> *plages,
                 std::string *faute)
{
    plages->clear();
    if (liste.empty())
        return true;
    std::string avant, fin = derniere > 0 ? ecrit(derniere) : "";
    size_t debut = 0;
    for (;;) {
        size_t virgule = liste.find(',', debut);
        std::string morceau = liste.substr(debut, virgule == std::string::npos ? std::string::npos : virgule - debut);
        size_t tiret = morceau.find('-');
        std::string de = morceau.substr(0, tiret), a = tiret == std::string::npos ? de : morceau.substr(tiret + 1);
        if (!chiffres(de) || !chiffres(a))
            *faute = nom + ": '" + lisible(morceau) + "' is not a frame or a range of frames like 10-40";
        else if (sans_zeros(de).empty())
            *faute = nom + ": frames are counted from 1";
        else if (compare(sans_zeros(a), sans_zeros(de)) < 0)
            *faute = nom + ": the range " + morceau + " goes backwards";
        else if (compare(sans_zeros(de), avant) <= 0)
            *faute = nom + ": " + morceau + " does not come after frame " + (avant.empty() ? "0" : avant);
        else if (derniere > 0 && compare(sans_zeros(a), fin) > 0)
            *faute = nom + ": frame " + a + " is past the last frame, " + fin;
        else
            faute->clear();
        if (!faute->empty()) {
            plages->clear();
            return false;
        }
        plages->push_back({valeur(de), valeur(a)});
        avant = sans_zeros(a);
        if (virgule == std::string::npos)
            return true;
        debut = virgule + 1;
    }
}

bool dans(const std::vector<PLAGE> &plages, long long k)
{
    // The first range that ends at k or after: k is in it, or in none.
    auto p = std::lower_bound(plages.begin(), plages.end(), k, [](const PLAGE &q, long long k) { return q.a < k; });
    return p != plages.end() && p->de <= k;
}
