#include "ligne.h"

#include <cstring>
#include <getopt.h>

enum { SEED = 256, FRAMES, ENTER, FPS, EVERY, SCALE, HELP, VERSION_ };
static const struct option options[] = {
    {"output", required_argument, nullptr, 'o'}, {"seed", required_argument, nullptr, SEED},
    {"frames", required_argument, nullptr, FRAMES}, {"enter", required_argument, nullptr, ENTER},
    {"fps", required_argument, nullptr, FPS},       {"every", required_argument, nullptr, EVERY},
    {"scale", required_argument, nullptr, SCALE},   {"help", no_argument, nullptr, HELP},
    {"version", no_argument, nullptr, VERSION_},    {nullptr, 0, nullptr, 0}};

static std::string nom_long(int val)
{
    for (const struct option *o = options; o->name; o++)
        if (o->val == val)
            return std::string("--") + o->name;
    return "?";
}

// A long option getopt_long refused with no option to show for it, in
// argv[optind - 1]: not one of ours, or the start of several, which GNU
// tools list.
static std::string long_refuse(const std::string &arg)
{
    if (arg.compare(0, 2, "--") != 0)
        return "unknown option '" + lisible(arg) + "'";
    std::string nom = arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 2);
    std::string possibles;
    int n = 0;
    for (const struct option *o = options; o->name; o++)
        if (strncmp(o->name, nom.c_str(), nom.size()) == 0) {
            possibles += std::string(" '--") + o->name + "'";
            n++;
        }
    if (n > 1)
        return "option '" + lisible(arg) + "' is ambiguous; possibilities:" + possibles;
    return "unknown option '" + lisible(arg) + "'";
}

// A short option is one byte: one of a longer character is shown by its
// value, as the rest of the character is not shown.
static std::string court(int c)
{
    static const char hex[] = "0123456789abcdef";
    unsigned char u = (unsigned char)c;
    if (u < 128)
        return lisible(std::string(1, (char)u));
    return {'\\', 'x', hex[u >> 4], hex[u & 15]};
}

// A whole number within the setting's limits, into *n.
static bool nombre(REGLAGE r, const char *option, const char *texte, int *n, std::string *faute)
{
    long long v;
    if (!lit_nombre(r, option, texte, &v, faute))
        return false;
    *n = (int)v;
    return true;
}

ACTION lit_ligne(int argc, char **argv, LIGNE *l, std::string *faute)
{
    const char *liste = "";
    optind = 0;  // glibc's way to start afresh
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":o:", options, nullptr)) != -1) {
        bool bon = true;
        switch (c) {
        case 'o': l->sortie = optarg; break;
        case SEED: bon = lit_nombre(GRAINE, "--seed", optarg, &l->graine, faute); break;
        case FRAMES: bon = nombre(IMAGES, "--frames", optarg, &l->images, faute); break;
        case ENTER: liste = optarg; break;
        case FPS: bon = nombre(IPS, "--fps", optarg, &l->ips, faute); break;
        case EVERY: bon = nombre(CHAQUE, "--every", optarg, &l->chaque, faute); break;
        case SCALE: bon = nombre(ECHELLE, "--scale", optarg, &l->echelle, faute); break;
        case HELP: return AIDE;
        case VERSION_: return VERSION;
        case ':':
            // The option by its whole name, however it was shortened; a
            // short one is in optopt, as a grouped one is not in argv.
            *faute = (strncmp(argv[optind - 1], "--", 2) == 0 ? nom_long(optopt) : std::string("-") + (char)optopt) +
                     " needs a value";
            return REFUS;
        default:
            // optopt: an option of ours that takes no argument (256 and
            // up), a short option's byte, or 0 for a long one that names
            // none of ours alone.
            if (optopt >= SEED)
                *faute = "option '" + nom_long(optopt) + "' doesn't allow an argument";
            else if (optopt != 0)
                *faute = "unknown option '-" + court(optopt) + "'";
            else
                *faute = long_refuse(argv[optind - 1]);
            return REFUS;
        }
        if (!bon)
            return REFUS;
    }
    if (optind < argc) {
        *faute = "unexpected argument '" + lisible(argv[optind]) + "'";
        return REFUS;
    }
    if (!l->sortie)
        *faute = "no output file: give -o FILE, or -o - for standard output";
    else if (!*l->sortie)
        *faute = "-o: the file name is empty";
    else if (l->chaque > l->images)
        *faute = "--every " + std::to_string(l->chaque) + " keeps no frame of " + std::to_string(l->images);
    else if (!lit_frappes("--enter", liste, l->images, &l->entree, faute))
        return REFUS;
    else
        return RENDU;
    return REFUS;
}
