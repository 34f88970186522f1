// lit_nombre on any text, for any setting: a value taken is the text's own
// number and within the setting's limits; a refusal leaves *n as it was,
// and is one line that quotes the text.
#include <cstddef>
#include <cstdint>

#include "proprietes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    if (n == 0)
        return 0;
    entree_courante.assign((const char *)d, n);
    REGLAGE r = REGLAGE(d[0] % (VITESSE + 1));
    std::string texte((const char *)d + 1, n - 1);
    long long v = LLONG_MIN;  // no setting's value
    std::string faute;
    bool pris = lit_nombre(r, "nom", texte, &v, &faute);

    bool trop = false;
    long long sure = tout_chiffres(texte) ? valeur_sure(texte, &trop) : 0;
    bool dedans = tout_chiffres(texte) && !trop && sure >= reglage_min(r) && sure <= reglage_max(r);
    verifie(pris == dedans, pris ? "taken, though not a number within the limits" : "refused, though within the limits",
            faute);
    if (pris) {
        verifie(v == sure, "the value taken is not the text's number", std::to_string(v));
        verifie(v >= reglage_min(r) && v <= reglage_max(r), "the value taken is past the limits", std::to_string(v));
        return 0;
    }
    verifie(v == LLONG_MIN, "*n changed on a refusal", std::to_string(v));
    verifie(une_ligne(faute), "the message is not one line", lisible(faute));
    verifie(commence(faute, "nom: "), "the message does not start with the setting's name", faute);
    verifie(faute.find(lisible(texte)) != std::string::npos, "the message does not quote the text", faute);
    return 0;
}
