// feu-film: the demo's frames, without a display, into an animated GIF.
// Same seed, same Enter frames, same pictures as the demo's window; played
// back at a pace a person can follow, and as often as wanted.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "effect/simulation.h"
#include "film/gif.h"
#include "film/ligne.h"
#include "film/tournage.h"
#include "version.h"

static const char *aide =
    "Usage: feu-film -o FILE [OPTION]...\n"
    "Renders the fire of the feu demo, frame for frame, into an animated GIF.\n"
    "Frame k of the animation is the demo's window after its frame k, for the\n"
    "same seed and the same frames with Enter down.\n"
    "\n"
    "  -o, --output FILE  write the GIF to FILE ('-' for standard output); a\n"
    "                       file is replaced only once the GIF is complete, and\n"
    "                       keeps its permissions; a symbolic link is followed;\n"
    "                       a device or a FIFO is written straight into\n"
    "      --seed N       seed the generator as the demo does when the clock reads\n"
    "                       N seconds, 0 to 4294967295 (default: the clock now,\n"
    "                       like the demo)\n"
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
    fprintf(stderr, "feu-film: cannot write '%s': %s\n", lisible(sortie).c_str(), raison);
    return 1;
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
    static size_t deja;  // what the last line covered, to be blanked out
    double t = secondes();
    if (!fin && t - avant < 0.1)
        return;
    avant = t;
    char compte[32], temps[32] = "";
    snprintf(compte, sizeof compte, "%d/%d frames", faites, total);
    if (fin)
        snprintf(temps, sizeof temps, ", done in %.1f s", t - debut);
    else if (t - debut >= 0.5)
        snprintf(temps, sizeof temps, ", %.0f s left", (t - debut) * (total - faites) / faites);

    // A line as wide as the terminal would wrap, and every redraw would
    // start a new line: the bar gives way first, then the time left, then
    // the end of the count. The last line is not redrawn, and may wrap.
    struct winsize w = {};
    size_t colonnes = ioctl(2, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 ? w.ws_col : 80;
    std::string ligne = compte;
    if (fin || strlen(compte) + strlen(temps) < colonnes)
        ligne += temps;
    int barre = std::min(30, (int)colonnes - 1 - (int)ligne.size() - 3);
    if (barre >= 10) {
        int plein = (int)((long long)faites * barre / total);
        ligne = "[" + std::string(plein, '#') + std::string(barre - plein, ' ') + "] " + ligne;
    }
    if (ligne.size() < deja)
        ligne.resize(deja, ' ');
    if (!fin && ligne.size() > colonnes - 1)
        ligne.resize(colonnes - 1);
    deja = ligne.size();
    fprintf(stderr, "\r%s%s", ligne.c_str(), fin ? "\n" : "");
}

// Where the GIF goes. A file is written under a temporary name beside it and
// renamed over it once complete; a symbolic link is followed to the file it
// names, even one not there yet, as a shell's '>' would. What cannot be
// replaced, a device, a FIFO, /dev/stdout on a pipe, is written straight
// into. Returns the descriptor, or -1 with errno; provisoire is left empty
// when there is nothing to rename.
static int ouvre(const char *sortie, std::string *cible, std::string *provisoire)
{
    struct stat st;
    bool existe = stat(sortie, &st) == 0;
    if (existe && !S_ISREG(st.st_mode))
        return open(sortie, O_WRONLY | O_NOCTTY | O_CLOEXEC);

    *cible = sortie;
    for (int liens = 0;; liens++) {
        struct stat l;
        if (lstat(cible->c_str(), &l) != 0 || !S_ISLNK(l.st_mode))
            break;
        if (liens == 40) {  // the kernel's own limit
            errno = ELOOP;
            return -1;
        }
        char nom[PATH_MAX];
        ssize_t n = readlink(cible->c_str(), nom, sizeof nom);
        if (n < 0)
            return -1;
        if (n == sizeof nom) {
            errno = ENAMETOOLONG;
            return -1;
        }
        size_t barre = cible->rfind('/');
        if (nom[0] == '/' || barre == std::string::npos)
            *cible = std::string(nom, n);
        else
            *cible = cible->substr(0, barre + 1) + std::string(nom, n);
    }
    // /proc/self/fd/1 to a deleted file reads as a name that is no file:
    // the only way in is the link itself.
    struct stat c;
    if (existe && (stat(cible->c_str(), &c) != 0 || c.st_dev != st.st_dev || c.st_ino != st.st_ino))
        return open(sortie, O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);

    size_t barre = cible->rfind('/');
    *provisoire = (barre == std::string::npos ? std::string() : cible->substr(0, barre + 1)) + "." +
                  cible->substr(barre == std::string::npos ? 0 : barre + 1) + ".XXXXXX";
    int fd = mkostemp(&(*provisoire)[0], O_CLOEXEC);
    if (fd < 0) {
        provisoire->clear();
        return -1;
    }
    // mkstemp's 0600 would hide a new file from the group and the others.
    // A file system without modes (FAT) refuses this, and is written anyway.
    mode_t masque = umask(0);
    umask(masque);
    fchmod(fd, existe ? st.st_mode & 0777 : 0666 & ~masque);
    return fd;
}

int main(int argc, char **argv)
{
    LIGNE l;
    l.graine = time(nullptr);
    std::string faute;
    switch (lit_ligne(argc, argv, &l, &faute)) {
    case AIDE: fputs(aide, stdout); return 0;
    case VERSION: puts("feu-film " FEU_VERSION); return 0;
    case REFUS: usage(faute);
    case RENDU: break;
    }
    const char *sortie = l.sortie;
    long long graine = l.graine;
    int images = l.images, echelle = l.echelle;
    bool vers_sortie = strcmp(sortie, "-") == 0;
    if (vers_sortie && isatty(1))
        usage("standard output is a terminal: a GIF there would only garble it");

    std::string cible, provisoire;
    int fd = 1;
    if (!vers_sortie && (fd = ouvre(sortie, &cible, &provisoire)) < 0)
        return echec(sortie, strerror(errno));
    bool renomme = !provisoire.empty();
    struct sigaction a = {};
    a.sa_handler = note;
    sigemptyset(&a.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &a, nullptr);

    // The page of the demo's window, and its colours.
    static unsigned char octets[600][800];
    unsigned char *lignes[600];
    for (int i = 0; i < 600; i++)
        lignes[i] = octets[i];
    COULEUR couleurs[256];
    demarre((unsigned)graine, lignes, couleurs);
    GIF_FILM film;
    bool bon = gif_ouvre(&film, fd, couleurs, echelle);
    bool terminal = isatty(2);
    double debut = secondes();
    long centiemes = 0;
    for (int k = 1; bon && k <= images && !signal_recu; k++) {
        bon = tourne(&film, l, lignes, k, &centiemes);
        if (terminal)
            progres(k, images, debut, k == images);
    }
    bon = gif_ferme(&film) && bon;
    if (bon && renomme && fsync(fd) != 0 && errno != EINVAL)
        bon = false, film.erreur_systeme = errno;
    if (!vers_sortie && close(fd) != 0 && bon)
        bon = false, film.erreur_systeme = errno;

    if (signal_recu || !bon) {
        if (renomme)
            unlink(provisoire.c_str());
        if (signal_recu) {
            if (terminal)
                fputc('\n', stderr);
            signal(signal_recu, SIG_DFL);
            raise(signal_recu);
        }
        return echec(sortie, gif_erreur(&film));
    }
    if (renomme && rename(provisoire.c_str(), cible.c_str()) != 0) {
        int e = errno;
        unlink(provisoire.c_str());
        return echec(sortie, strerror(e));
    }
    return 0;
}
