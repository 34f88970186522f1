// feu-film: the demo's frames, without a display, into an animated GIF.
// Same seed, same Enter frames, same pictures as the demo's window; played
// back at a pace a person can follow, and as often as wanted.

#include <allegro.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <getopt.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "film/gif.h"
#include "palette.h"
#include "simulation.h"

#define VERSION "1.0"

// Limits, so that a typo cannot ask for a day of work or a file of gigabytes.
enum { IMAGES_MAX = 100000, ECHELLE_MAX = 4, IPS_MAX = 50 };

static const char *aide =
    "Usage: feu-film -o FILE [OPTION]...\n"
    "Renders the fire of the feu demo, frame for frame, into an animated GIF.\n"
    "Frame k of the animation is the demo's window after its frame k, for the\n"
    "same seed and the same frames with Enter down.\n"
    "\n"
    "  -o, --output FILE  write the GIF to FILE ('-' for standard output); FILE\n"
    "                       appears only once it is complete\n"
    "      --seed N       seed the generator as the demo does when the clock reads\n"
    "                       N seconds (default: the clock now, like the demo)\n"
    "      --frames N     frames to run, 1 to 100000 (default 300)\n"
    "      --enter LIST   frames at whose top Enter is down, counted from 1, in\n"
    "                       increasing order: for example 10-40,200\n"
    "      --fps N        playback rate, 1 to 50 frames per second (default 50,\n"
    "                       the fastest rate browsers honour for a GIF)\n"
    "      --every K      keep one frame in K: frames K, 2K, 3K... (default 1)\n"
    "      --scale K      enlarge K times, each pixel a K x K block, 1 to 4\n"
    "                       (default 1)\n"
    "      --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "A progress bar is shown on standard error when it is a terminal.\n"
    "Exit status: 0 when done, 1 when the output cannot be written, 2 for a\n"
    "wrong command line.\n";

// Ctrl-C, kill, a closed terminal: noted, and acted on between frames.
static volatile sig_atomic_t signal_recu;

static void note(int s)
{
    signal_recu = s;
}

[[noreturn]] static void usage(const std::string &message)
{
    fprintf(stderr, "feu-film: %s (see feu-film --help)\n", message.c_str());
    exit(2);
}

// The one line for an output that cannot be written; status 1.
static int echec(const char *sortie, const char *raison)
{
    fprintf(stderr, "feu-film: cannot write '%s': %s\n", sortie, raison);
    return 1;
}

// A whole number from min to max, digits only.
static long long nombre(const char *option, const char *texte, long long min, long long max)
{
    errno = 0;
    char *fin;
    long long n = strtoll(texte, &fin, 10);
    if (!*texte || *fin || !(*texte >= '0' && *texte <= '9'))
        usage(std::string(option) + ": '" + texte + "' is not a whole number");
    if (errno == ERANGE || n < min || n > max)
        usage(std::string(option) + ": " + texte + " is not between " + std::to_string(min) + " and " +
              std::to_string(max));
    return n;
}

// "10-40,200" into the frames that have Enter down, checked against the run.
static std::vector<bool> frappes(const char *liste, int images)
{
    std::vector<bool> entree(images + 1, false);
    std::string l = liste;
    if (l.empty())
        return entree;
    int derniere = 0;
    size_t debut = 0;
    while (debut <= l.size()) {
        size_t virgule = l.find(',', debut);
        std::string morceau = l.substr(debut, virgule == std::string::npos ? std::string::npos : virgule - debut);
        size_t tiret = morceau.find('-');
        std::string de = morceau.substr(0, tiret), a = tiret == std::string::npos ? de : morceau.substr(tiret + 1);
        if (de.empty() || a.empty() || de.find_first_not_of("0123456789") != std::string::npos ||
            a.find_first_not_of("0123456789") != std::string::npos || de.size() > 9 || a.size() > 9)
            usage(std::string("--enter: '") + morceau + "' is not a frame or a range of frames like 10-40");
        int i = std::stoi(de), j = std::stoi(a);
        if (i < 1)
            usage("--enter: frames are counted from 1");
        if (j < i)
            usage("--enter: the range " + morceau + " goes backwards");
        if (i <= derniere)
            usage("--enter: " + morceau + " does not come after frame " + std::to_string(derniere));
        if (j > images)
            usage("--enter: frame " + std::to_string(j) + " is past the last frame, " + std::to_string(images));
        for (int k = i; k <= j; k++)
            entree[k] = true;
        derniere = j;
        if (virgule == std::string::npos)
            break;
        debut = virgule + 1;
    }
    return entree;
}

static double secondes()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// One line on the terminal, redrawn at most ten times a second. The time
// left is a guess from the pace so far, once there is a pace to go by.
static void progres(int faites, int total, double debut, bool fin)
{
    static double avant;
    double t = secondes();
    if (!fin && t - avant < 0.1)
        return;
    avant = t;
    const int largeur = 30;
    int plein = (int)((long long)faites * largeur / total);
    fprintf(stderr, "\r[%.*s%*s] %d/%d frames", plein, "##############################", largeur - plein, "",
            faites, total);
    if (fin)
        fprintf(stderr, ", done in %.1f s\n", t - debut);
    else if (t - debut >= 0.5)
        fprintf(stderr, ", %.0f s left  ", (t - debut) * (total - faites) / faites);
}

int main(int argc, char **argv)
{
    const char *sortie = nullptr, *liste = "";
    long long graine = time(nullptr);
    int images = 300, ips = 50, chaque = 1, echelle = 1;

    enum { SEED = 256, FRAMES, ENTER, FPS, EVERY, SCALE, HELP, VERSION_ };
    static const struct option options[] = {
        {"output", required_argument, nullptr, 'o'}, {"seed", required_argument, nullptr, SEED},
        {"frames", required_argument, nullptr, FRAMES}, {"enter", required_argument, nullptr, ENTER},
        {"fps", required_argument, nullptr, FPS},       {"every", required_argument, nullptr, EVERY},
        {"scale", required_argument, nullptr, SCALE},   {"help", no_argument, nullptr, HELP},
        {"version", no_argument, nullptr, VERSION_},    {nullptr, 0, nullptr, 0}};
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":o:", options, nullptr)) != -1) {
        switch (c) {
        case 'o': sortie = optarg; break;
        case SEED: graine = nombre("--seed", optarg, 0, 0x7fffffffffffffffLL); break;
        case FRAMES: images = (int)nombre("--frames", optarg, 1, IMAGES_MAX); break;
        case ENTER: liste = optarg; break;
        case FPS: ips = (int)nombre("--fps", optarg, 1, IPS_MAX); break;
        case EVERY: chaque = (int)nombre("--every", optarg, 1, IMAGES_MAX); break;
        case SCALE: echelle = (int)nombre("--scale", optarg, 1, ECHELLE_MAX); break;
        case HELP: fputs(aide, stdout); return 0;
        case VERSION_: puts("feu-film " VERSION); return 0;
        case ':': usage(std::string(argv[optind - 1]) + " needs a value");
        default: usage(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    if (optind < argc)
        usage(std::string("unexpected argument '") + argv[optind] + "'");
    if (!sortie)
        usage("no output file: give -o FILE, or -o - for standard output");
    if (!*sortie)
        usage("-o: the file name is empty");
    if (chaque > images)
        usage("--every " + std::to_string(chaque) + " keeps no frame of " + std::to_string(images));
    std::vector<bool> entree = frappes(liste, images);
    bool vers_sortie = strcmp(sortie, "-") == 0;
    if (vers_sortie && isatty(1))
        usage("standard output is a terminal: a GIF there would only garble it");

    // Written beside the target and renamed at the end, so the target is
    // either as it was or complete.
    std::string provisoire;
    int fd = 1;
    if (!vers_sortie) {
        std::string s = sortie;
        size_t barre = s.rfind('/');
        provisoire = (barre == std::string::npos ? std::string() : s.substr(0, barre + 1)) + "." +
                     s.substr(barre == std::string::npos ? 0 : barre + 1) + ".XXXXXX";
        fd = mkstemp(&provisoire[0]);
        if (fd < 0)
            return echec(sortie, strerror(errno));
        mode_t masque = umask(0);
        umask(masque);
        fchmod(fd, 0666 & ~masque);
    }
    struct sigaction a = {};
    a.sa_handler = note;
    sigemptyset(&a.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &a, nullptr);

    install_allegro(SYSTEM_NONE, &errno, atexit);
    BITMAP *page = demarre((unsigned)graine);
    bool memoire = page != nullptr;
    GIF_FILM film;
    bool bon = memoire && gif_ouvre(&film, fd, pal, echelle);
    bool terminal = isatty(2);
    double debut = secondes();
    long centiemes = 0;  // time of the next frame, so that the rate holds on average
    for (int k = 1; bon && k <= images && !signal_recu; k++) {
        image(page, entree[k]);
        if (k % chaque == 0) {
            int n = k / chaque;
            long suivant = (long)n * 100 / ips;
            bon = gif_image(&film, page, (int)(suivant - centiemes));
            centiemes = suivant;
        }
        if (terminal)
            progres(k, images, debut, k == images);
    }
    if (memoire) {
        bon = gif_ferme(&film) && bon;
        destroy_bitmap(page);
    }
    if (bon && !vers_sortie && fsync(fd) != 0 && errno != EINVAL)
        bon = false, film.erreur_systeme = errno;
    if (!vers_sortie && close(fd) != 0 && bon)
        bon = false, film.erreur_systeme = errno;

    if (signal_recu || !bon) {
        if (!vers_sortie)
            unlink(provisoire.c_str());
        if (signal_recu) {
            if (terminal)
                fputc('\n', stderr);
            signal(signal_recu, SIG_DFL);
            raise(signal_recu);
        }
        return echec(sortie, memoire ? gif_erreur(&film) : "no memory for the page");
    }
    if (!vers_sortie && rename(provisoire.c_str(), sortie) != 0) {
        int e = errno;
        unlink(provisoire.c_str());
        return echec(sortie, strerror(e));
    }
    return 0;
}
