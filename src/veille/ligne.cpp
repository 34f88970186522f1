/*
 * Turns argv into OPTIONS with getopt_long_only, one option per turn of the loop, and stops at the
 * first one refused. Checks that need several options at once, such as --root with --window-id,
 * wait until the loop has ended.
 */
#include "ligne.h"

#include <cerrno>
#include <cstdlib>
#include <getopt.h>

#include "effect/reglages.h"

// From 256 up, so that no option's value can be taken for the ':' or '?' that getopt returns.
enum { ROOT = 256, WINDOW_ID, DELAY, BURSTS, SEED, FRAMES, SCHEDULE, HELP, VERSION_ };
static const struct option options[] = {
    {"root", no_argument, nullptr, ROOT},          {"window-id", required_argument, nullptr, WINDOW_ID},
    {"delay", required_argument, nullptr, DELAY},  {"bursts", required_argument, nullptr, BURSTS},
    {"seed", required_argument, nullptr, SEED},    {"frames", required_argument, nullptr, FRAMES},
    {"schedule", required_argument, nullptr, SCHEDULE},
    {"help", no_argument, nullptr, HELP},          {"version", no_argument, nullptr, VERSION_},
    {nullptr, 0, nullptr, 0}};

unsigned long lit_fenetre(const char *texte)
{
    // strtoull would take a sign, and turn -1 into a huge number, so signs are refused first.
    if (!texte || !*texte || *texte == '-' || *texte == '+' || *texte == ' ')
        return 0;
    char *fin;
    errno = 0;
    // Base 0 lets the prefix choose: 0x2a and 42 are the same window.
    unsigned long long n = strtoull(texte, &fin, 0);
    // X's ids have 29 bits.
    if (errno || *fin || n > 0x1fffffffull)
        return 0;
    return (unsigned long)n;
}

static std::string nom(int val)
{
    for (const struct option *o = options; o->name; o++)
        if (o->val == val)
            return std::string("--") + o->name;
    return "?";
}

// Reads optarg, so it must be called before getopt moves on to the next option.
static bool nombre(REGLAGE r, const char *nom, long long *n, std::string *faute)
{
    return lit_nombre(r, std::string("--") + nom, optarg, n, faute);
}

ACTION_VEILLE lit_options(int argc, char **argv, OPTIONS *o, std::string *faute)
{
    optind = 0;  // glibc's way to start afresh
    opterr = 0;
    int c;
    long long n = 0;
    // The leading colon makes a missing value come back as ':' rather than '?', which keeps the
    // two messages apart.
    while ((c = getopt_long_only(argc, argv, ":", options, nullptr)) != -1) {
        bool bon = true;
        switch (c) {
        case ROOT: o->racine = true; break;
        case WINDOW_ID:
            o->fenetre = lit_fenetre(optarg);
            if (!o->fenetre) {
                *faute = "--window-id: '" + lisible(optarg) + "' is not a window id like 0x2a00004";
                return VEILLE_REFUS;
            }
            break;
        // The comma stores n even when bon is false, so o is not to be relied on after
        // VEILLE_REFUS.
        case DELAY: bon = nombre(DELAI, "delay", &n, faute), o->delai = (int)n; break;
        case BURSTS: bon = nombre(RAFALES, "bursts", &n, faute), o->rafales = (int)n; break;
        case SEED: bon = nombre(GRAINE, "seed", &o->graine, faute), o->graine_donnee = true; break;
        case FRAMES: bon = nombre(IMAGES, "frames", &o->images, faute); break;
        case SCHEDULE: bon = nombre(IMAGES, "schedule", &o->liste, faute); break;
        // Returns at once: options after --help are not read, but a bad one before it has already
        // been refused.
        case HELP: return VEILLE_AIDE;
        case VERSION_: return VEILLE_VERSION;
        case ':': *faute = nom(optopt) + " needs a value"; return VEILLE_REFUS;
        default:
            // optopt: one of ours that takes no value, or 0 for none of ours
            // (or the start of several).
            if (optopt >= ROOT)
                *faute = "option '" + nom(optopt) + "' doesn't allow an argument";
            else
                *faute = "unknown or ambiguous option '" + lisible(argv[optind - 1]) + "'";
            return VEILLE_REFUS;
        }
        if (!bon)
            return VEILLE_REFUS;
    }
    // By default glibc's getopt moves words that are no option to the end of argv, so the first is
    // at optind.
    if (optind < argc) {
        *faute = "unexpected argument '" + lisible(argv[optind]) + "'";
        return VEILLE_REFUS;
    }
    if (o->racine && o->fenetre) {
        *faute = "--root and --window-id name two windows: give one";
        return VEILLE_REFUS;
    }
    return o->liste ? VEILLE_LISTE : VEILLE_DESSINE;
}
