// feu-film's command line, read by lit_ligne from any arguments: settings
// taken are within their limits; help and version only when asked; a
// refusal is one line, and the option or argument it quotes is one the
// command line has, as typed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "film/ligne.h"
#include "proprietes.h"

namespace {

// The text quoted after debut, up to the last "'" + suite, if the message
// is so made.
bool cite(const std::string &m, const std::string &debut, const std::string &suite, std::string *texte)
{
    size_t fin = m.rfind("'" + suite);
    if (!commence(m, debut) || fin == std::string::npos || fin < debut.size())
        return false;
    *texte = m.substr(debut.size(), fin - debut.size());
    return true;
}

// A short option as a message shows it: a byte past ASCII by its value.
std::string court(unsigned char c)
{
    static const char hex[] = "0123456789abcdef";
    return c < 128 ? "-" + lisible(std::string(1, (char)c)) : std::string("-\\x") + hex[c >> 4] + hex[c & 15];
}

}  // namespace

// Input: the arguments after the program's name, cut by NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    entree_courante.assign((const char *)d, n);
    std::vector<std::string> args = {"feu-film"};
    size_t debut = 0;
    for (size_t i = 0; i <= n && args.size() < 64; i++)
        if (i == n || d[i] == 0) {
            args.emplace_back((const char *)d + debut, i - debut);
            debut = i + 1;
        }
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    LIGNE l;
    l.graine = 1765000000;
    std::string faute;
    ACTION action = lit_ligne((int)args.size(), argv.data(), &l, &faute);
    auto tape = [&](const std::string &t) {
        for (size_t i = 1; i < args.size(); i++)
            if (lisible(args[i].c_str()) == t)
                return true;
        return false;
    };
    switch (action) {
    case RENDU:
        verifie(l.sortie && *l.sortie, "no output file");
        verifie(l.graine >= 0 && l.graine <= 4294967295LL, "the seed is past its limits");
        verifie(l.images >= 1 && l.images <= 100000, "the frames are past their limits");
        verifie(l.ips >= 1 && l.ips <= 50, "the rate is past its limits");
        verifie(l.chaque >= 1 && l.chaque <= l.images, "--every keeps no frame");
        verifie(l.echelle >= 1 && l.echelle <= 4, "the scale is past its limits");
        for (size_t i = 0; i < l.entree.size(); i++)
            verifie(l.entree[i].de >= 1 && l.entree[i].de <= l.entree[i].a && l.entree[i].a <= l.images &&
                        (i == 0 || l.entree[i - 1].a < l.entree[i].de),
                    "the Enter frames are out of order or past the last frame");
        break;
    case AIDE:
    case VERSION:
        {
            bool demande = false;
            for (size_t i = 1; i < args.size(); i++)
                demande = demande || (args[i].size() > 2 && std::string(action == AIDE ? "--help" : "--version")
                                                                    .compare(0, args[i].size(), args[i]) == 0);
            verifie(demande, "help or version without being asked");
            break;
        }
    case REFUS:
        {
            verifie(une_ligne(faute), "the message is not one line", lisible(faute));
            std::string t;
            if (cite(faute, "unknown option '", "", &t) && !commence(t, "--")) {
                // A short one: a byte of a group of short options.
                bool vu = false;
                for (size_t i = 1; i < args.size(); i++)
                    for (size_t j = 1; args[i][0] == '-' && args[i][1] != '-' && j < args[i].size(); j++)
                        vu = vu || court(args[i][j]) == t;
                verifie(vu, "the unknown option is in no group of short options", t);
            } else if (cite(faute, "unknown option '", "", &t) || cite(faute, "unexpected argument '", "", &t) ||
                       cite(faute, "option '", " is ambiguous; possibilities:", &t)) {
                verifie(tape(t), "the message quotes what the command line does not have", faute);
            }
            break;
        }
    }
    return 0;
}
