// feu-film run for real, as a process: its GIFs read back with giflib's
// reader and held to the headless pages seen through the palette; its
// refusals read from its exit status and its words; its output file never
// partial.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <gif_lib.h>
#include <iomanip>
#include <sstream>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "allegro_sans_ecran.h"
#include "animation.h"
#include "effect/simulation.h"
#include "effet_allegro.h"
#include "palette.h"
#include "processus.h"
#include "version.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A folder of its own for each test, removed with it.
struct Dossier {
    std::string chemin;
    Dossier()
    {
        char modele[] = "/tmp/feu-film-XXXXXX";
        chemin = mkdtemp(modele) ? modele : "";
    }
    ~Dossier()
    {
        if (!chemin.empty())
            fs::remove_all(chemin);
    }
    std::string operator/(const std::string &nom) const { return chemin + "/" + nom; }
    std::vector<std::string> noms() const
    {
        std::vector<std::string> n;
        for (const auto &e : fs::directory_iterator(chemin))
            n.push_back(e.path().filename());
        std::sort(n.begin(), n.end());
        return n;
    }
};

// feu-film as these tests start it: behind the emulator FEU_FILM_QEMU
// ("qemu-aarch64 -L TREE", its words split at spaces) when it is built for
// another processor, for no binfmt handler is taken for granted.
#ifndef FEU_FILM_QEMU
#define FEU_FILM_QEMU ""
#endif
// Emulated, feu-film runs some ten times slower: the deadlines that tell a
// hung run from a slow one are ten times as long.
const int LENTEUR = *FEU_FILM_QEMU ? 10 : 1;

std::vector<std::string> commande_film()
{
    std::vector<std::string> c;
    std::istringstream qemu(FEU_FILM_QEMU);
    for (std::string mot; qemu >> mot;)
        c.push_back(mot);
    c.push_back(FEU_FILM);
    for (const std::string &f : {c.front(), c.back()}) {
        EXPECT_EQ(access(f.c_str(), X_OK), 0)
            << f << " is not there: qemu-aarch64 comes with qemu-user, the arm64 feu-film with "
               "sh scripts/arm64.sh --programmes";
    }
    return c;
}

// The same as one line for a shell.
std::string ligne_film()
{
    std::string l;
    for (const std::string &mot : commande_film())
        l += (l.empty() ? "" : " ") + mot;
    return l;
}

// The environment that preloads the library into feu-film: under qemu, in
// the emulated program's environment only, not into qemu itself.
std::vector<std::string> precharge(const std::string &bibliotheque)
{
    if (*FEU_FILM_QEMU)
        return {"QEMU_SET_ENV=LD_PRELOAD=" + bibliotheque};
    return {"LD_PRELOAD=" + bibliotheque};
}

// Runs feu-film to its end; its exit code, and what it said.
int film(std::vector<std::string> args, const Dossier &d, std::string *dit = nullptr,
         const std::vector<std::string> &env = {})
{
    std::vector<std::string> c = commande_film();
    args.insert(args.begin(), c.begin(), c.end());
    pid_t p = lance(args, env, {}, d / "dit");
    int statut = attend(p, LENTEUR * 60s);
    if (statut == -1)
        tue(p);
    if (dit)
        *dit = lit_fichier(d / "dit");
    fs::remove(d / "dit");
    return statut != -1 && WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

uint32_t couleur(int indice)
{
    const RGB &c = pal[indice];
    return (uint32_t)(huit_bits(c.r) << 16 | huit_bits(c.g) << 8 | huit_bits(c.b));
}

struct Rendu {
    unsigned graine;
    int images;
    const char *entree;       // as given to --enter
    std::vector<int> frappes;  // the same frames
    int chaque, echelle, ips;
};

// Every kept frame, pixel for pixel (each a block of echelle x echelle), the
// delays adding up to the rate asked for, and looping for ever. The first
// frame covers the whole picture, which is otherwise transparent, and none
// is disposed of: each is drawn over the whole of the one before.
TEST(Film, FramesAreTheHeadlessPagesThroughThePalette)
{
    const Rendu cas[] = {
        {1765000000, 30, "", {}, 1, 1, 50},
        {1, 24, "5-8,20", {5, 6, 7, 8, 20}, 1, 1, 50},
        {42, 30, "3,10-12", {3, 10, 11, 12}, 3, 1, 30},
        {7, 12, "4", {4}, 2, 2, 50},
        {9, 10, "", {}, 10, 1, 50},           // one frame: the last page
        {4294967295u, 6, "2", {2}, 1, 1, 50},  // the largest seed
        {5, 8, "0000000005", {5}, 1, 1, 50},   // ten digits, the zeros in front not counted
    };
    for (const Rendu &c : cas) {
        SCOPED_TRACE("seed " + std::to_string(c.graine) + ", enter '" + c.entree + "', every " +
                     std::to_string(c.chaque) + ", scale " + std::to_string(c.echelle));
        Dossier d;
        std::vector<std::string> args = {"--seed", std::to_string(c.graine), "--frames", std::to_string(c.images),
                                         "--every", std::to_string(c.chaque), "--scale", std::to_string(c.echelle),
                                         "--fps", std::to_string(c.ips), "-o", d / "f.gif"};
        if (*c.entree)
            args.insert(args.end(), {"--enter", c.entree});
        std::string dit;
        ASSERT_EQ(film(args, d, &dit), 0) << dit;
        EXPECT_EQ(dit, "");
        Animation a = lit_animation(d / "f.gif");
        ASSERT_EQ(a.erreur, "");
        EXPECT_EQ(a.largeur, 800 * c.echelle);
        EXPECT_EQ(a.hauteur, 600 * c.echelle);
        EXPECT_TRUE(a.boucle);
        ASSERT_EQ((int)a.images.size(), c.images / c.chaque);
        EXPECT_EQ(a.cadres[0], (Cadre{0, 0, a.largeur, a.hauteur}));
        EXPECT_EQ(a.dispositions, std::vector<int>(a.images.size(), DISPOSE_DO_NOT));

        BITMAP *page = demarre(c.graine);
        int total = 0;
        for (int k = 1; k <= c.images; k++) {
            image(page, std::find(c.frappes.begin(), c.frappes.end(), k) != c.frappes.end());
            if (k % c.chaque)
                continue;
            int n = k / c.chaque - 1;
            const std::vector<uint32_t> &im = a.images[n];
            int differents = 0;
            for (int i = 0; i < a.hauteur; i++)
                for (int j = 0; j < a.largeur; j++)
                    differents += im[i * a.largeur + j] != couleur(page->line[i / c.echelle][j / c.echelle]);
            EXPECT_EQ(differents, 0) << "frame " << k;
            total += a.delais[n];
        }
        destroy_bitmap(page);
        EXPECT_EQ(total, (int)a.images.size() * 100 / c.ips);
    }
}

TEST(Film, WritesToStandardOutputWithADash)
{
    Dossier d;
    pid_t p = lance({"sh", "-c", ligne_film() + " --seed 3 --frames 5 -o - > " + (d / "f.gif")});
    int statut = attend(p, LENTEUR * 30s);
    ASSERT_TRUE(statut != -1 && WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    Animation a = lit_animation(d / "f.gif");
    ASSERT_EQ(a.erreur, "");
    EXPECT_EQ(a.images.size(), 5u);
}

struct Refus {
    std::vector<std::string> args;
    int code;
    const char *mot;                      // what the one line must say
    const char *preload = nullptr;        // a library preloaded into it
};

// Every fsync fails with EIO. The sanitizers' runtime wants to be loaded
// first, and is told that this one may come before it.
std::string asan_sans_ordre()
{
    const char *avant = getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (avant ? avant : "") + ":verify_asan_link_order=0";
}

// One line naming the problem, 2 for the command line and 1 for the output,
// no file left behind, and a file already there untouched.
TEST(Film, RefusesBadInputWithOneLineAndNoFile)
{
    const Refus cas[] = {
        {{"--seed", "1"}, 2, "no output file"},
        {{"-o", ""}, 2, "file name is empty"},
        {{"--colour", "x", "-o", "f.gif"}, 2, "unknown option '--colour'"},
        {{"-x", "-o", "f.gif"}, 2, "unknown option '-x'"},
        // The wrong option by name, grouped or not, wherever it stands; an
        // abbreviation of several, and an argument to an option that takes
        // none, as GNU tools say them.
        {{"-xy", "-o", "f.gif", "--frames", "1"}, 2, "unknown option '-x'"},
        {{"-o", "f.gif", "--frames", "1", "-xy"}, 2, "unknown option '-x'"},
        {{"-o", "f.gif", "-yx"}, 2, "unknown option '-y'"},
        {{"-o", "f.gif", "-\t"}, 2, "unknown option '-\\t'"},
        // A short option's byte either side of 128: below, as lisible()
        // shows it; from 128 up, by its value alone.
        {{"-o", "f.gif", "-\x7f"}, 2, "unknown option '-\\x7f'"},
        {{"-o", "f.gif", "-\x80"}, 2, "unknown option '-\\x80'"},
        {{"-o", "f.gif", "-\xff"}, 2, "unknown option '-\\xff'"},
        {{"-o", "f.gif", "-\xc3\xa9"}, 2, "unknown option '-\\xc3'"},
        {{"-o", "f.gif", "--colour=red"}, 2, "unknown option '--colour=red'"},
        {{"-o", "f.gif", "--bad\nname"}, 2, "unknown option '--bad\\nname'"},
        {{"-o", "f.gif", "--f", "3"}, 2, "option '--f' is ambiguous; possibilities: '--frames' '--fps'"},
        {{"-o", "f.gif", "--e=3"}, 2, "option '--e=3' is ambiguous; possibilities: '--enter' '--every'"},
        {{"-o", "f.gif", "--e=1\n2"}, 2, "option '--e=1\\n2' is ambiguous; possibilities: '--enter' '--every'"},
        {{"-o", "f.gif", "--s=\x1b[2J"}, 2, "option '--s=\\x1b[2J' is ambiguous; possibilities: '--seed' '--scale'"},
        {{"--s", "1", "-o", "f.gif"}, 2, "option '--s' is ambiguous; possibilities: '--seed' '--scale'"},
        {{"-o", "f.gif", "--=1"}, 2,
         "option '--=1' is ambiguous; possibilities: '--output' '--seed' '--frames' '--enter' '--fps' '--every' "
         "'--scale' '--help' '--version'"},
        {{"-o", "f.gif", "--help=x"}, 2, "option '--help' doesn't allow an argument"},
        {{"-o", "f.gif", "--vers=2"}, 2, "option '--version' doesn't allow an argument"},
        {{"-o", "f.gif", "--fra"}, 2, "--frames needs a value"},
        {{"-o"}, 2, "-o needs a value"},
        {{"--output"}, 2, "--output needs a value"},
        {{"-o", "f.gif", "extra\x01"}, 2, "unexpected argument 'extra\\x01'"},
        {{"-o", "f.gif", "--frames", "1\n2"}, 2, "--frames: '1\\n2' is not a whole number"},
        {{"-o", "f.gif", "--enter", "3,\r4"}, 2, "--enter: '\\r4' is not a frame"},
        {{"-o", "f.gif", "extra"}, 2, "unexpected argument 'extra'"},
        {{"-o", "f.gif", "--frames"}, 2, "--frames needs a value"},
        {{"-o", "f.gif", "--frames", "abc"}, 2, "--frames: 'abc' is not a whole number"},
        {{"-o", "f.gif", "--frames", "-5"}, 2, "--frames: -5 must not be negative"},
        {{"-o", "f.gif", "--frames", "0"}, 2, "--frames: 0 is not between 1 and 100000"},
        {{"-o", "f.gif", "--frames", "100001"}, 2, "is not between 1 and 100000"},
        {{"-o", "f.gif", "--frames", "99999999999999999999"}, 2, "is not between"},
        {{"-o", "f.gif", "--frames", "12x"}, 2, "'12x' is not a whole number"},
        {{"-o", "f.gif", "--fps", "0"}, 2, "--fps: 0 is not between 1 and 50"},
        {{"-o", "f.gif", "--fps", "60"}, 2, "--fps: 60 is not between 1 and 50"},
        {{"-o", "f.gif", "--every", "0"}, 2, "--every: 0 is not between"},
        {{"-o", "f.gif", "--frames", "10", "--every", "11"}, 2, "--every 11 keeps no frame of 10"},
        {{"-o", "f.gif", "--scale", "5"}, 2, "--scale: 5 is not between 1 and 4"},
        {{"-o", "f.gif", "--seed", "-1"}, 2, "--seed: -1 must not be negative"},
        {{"-o", "f.gif", "--seed", "4294967296"}, 2, "--seed: 4294967296 is not between 0 and 4294967295"},
        {{"-o", "f.gif", "--seed", " 4"}, 2, "--seed: ' 4' is not a whole number"},
        {{"-o", "f.gif", "--enter", "10-"}, 2, "--enter: '10-' is not a frame or a range"},
        {{"-o", "f.gif", "--enter", "a"}, 2, "--enter: 'a' is not a frame"},
        {{"-o", "f.gif", "--enter", "5,,7"}, 2, "--enter: '' is not a frame"},
        {{"-o", "f.gif", "--enter", "0-3"}, 2, "--enter: frames are counted from 1"},
        {{"-o", "f.gif", "--enter", "40-10"}, 2, "--enter: the range 40-10 goes backwards"},
        {{"-o", "f.gif", "--enter", "10-20,15"}, 2, "--enter: 15 does not come after frame 20"},
        {{"-o", "f.gif", "--enter", "7,7"}, 2, "--enter: 7 does not come after frame 7"},
        {{"-o", "f.gif", "--frames", "50", "--enter", "40-60"}, 2, "frame 60 is past the last frame, 50"},
        {{"-o", "f.gif", "--enter", "9999999999"}, 2, "--enter: frame 9999999999 is past the last frame, 300"},
        {{"-o", "f.gif", "--enter", "1-99999999999999999999"}, 2, "frame 99999999999999999999 is past the last"},
        {{"-o", "absent/f.gif", "--frames", "2"}, 1, "cannot write 'absent/f.gif': No such file or directory"},
        {{"-o", "absent\t/f.gif", "--frames", "2"}, 1, "cannot write 'absent\\t/f.gif': No such file or directory"},
        {{"-o", "dossier", "--frames", "2"}, 1, "cannot write 'dossier': Is a directory"},
        {{"-o", "f.gif", "--frames", "2"}, 1, "cannot write 'f.gif': Input/output error", FEU_FSYNC_RATE},
        {{"-o", "ancien.gif", "--frames", "2"}, 1, "cannot write 'ancien.gif': Input/output error",
         FEU_FSYNC_RATE},
    };
    const std::string ancien = "an earlier animation\n";
    for (const Refus &c : cas) {
        std::string ligne;
        for (const std::string &a : c.args)
            ligne += " '" + a + "'";
        SCOPED_TRACE("feu-film" + ligne + (c.preload ? ", fsync failing" : ""));
        Dossier d;
        fs::create_directory(d / "dossier");
        {
            std::ofstream f(d / "ancien.gif");
            f << ancien;
        }
        std::vector<std::string> args, env;
        for (const std::string &a : c.args)
            args.push_back(a == "f.gif" || a == "ancien.gif" || a.rfind("absent", 0) == 0 || a == "dossier" ? d / a
                                                                                                              : a);
        if (c.preload) {
            env = precharge(c.preload);
            env.push_back(asan_sans_ordre());
        }
        std::string dit;
        EXPECT_EQ(film(args, d, &dit, env), c.code);
        std::string attendu = std::string(c.mot);
        if (attendu.find("cannot write '") == 0)
            attendu = "cannot write '" + d.chemin + "/" + attendu.substr(14);
        EXPECT_NE(dit.find(attendu), std::string::npos) << dit;
        EXPECT_EQ(std::count(dit.begin(), dit.end(), '\n'), 1) << dit;
        EXPECT_EQ(dit.rfind("feu-film: ", 0), 0u) << dit;
        EXPECT_EQ(d.noms(), (std::vector<std::string>{"ancien.gif", "dossier"}));
        EXPECT_EQ(lit_fichier(d / "ancien.gif"), ancien);
    }
}

// On a terminal (script gives it one) the bar is drawn over itself and ends
// with the time taken; elsewhere nothing is said (checked above).
TEST(Film, ShowsProgressOnATerminal)
{
    Dossier d;
    std::string commande = ligne_film() + " --frames 200 -o " + (d / "f.gif");
    pid_t p = lance({"script", "-qec", commande, "/dev/null"}, {}, {}, d / "terminal");
    int statut = attend(p, LENTEUR * 30s);
    ASSERT_TRUE(statut != -1 && WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    std::string vu = lit_fichier(d / "terminal");
    EXPECT_NE(vu.find("\r[                              ] 1/200 frames"), std::string::npos) << vu;
    EXPECT_NE(vu.find("\r[##############################] 200/200 frames, done in "), std::string::npos) << vu;
}

TEST(Film, HelpAndVersion)
{
    Dossier d;
    std::string dit;
    EXPECT_EQ(film({"--help"}, d, &dit), 0);
    for (const char *mot : {"--output", "--seed", "--frames", "--enter", "--fps", "--every", "--scale",
                            "fastest rate browsers honour", "0 to 4294967295"})
        EXPECT_NE(dit.find(mot), std::string::npos) << mot;
    EXPECT_EQ(film({"--version"}, d, &dit), 0);
    EXPECT_EQ(dit, "feu-film " FEU_VERSION "\n");
}

// Interrupted halfway, by Ctrl-C, kill or a closed terminal: the half-written
// file is removed, the file already at that path is as it was, and the
// process ends by the signal.
TEST(Film, InterruptedRenderLeavesNoFileAndTheOldOneUntouched)
{
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(s));
        Dossier d;
        const std::string ancien = "an earlier animation\n";
        {
            std::ofstream f(d / "f.gif");
            f << ancien;
        }
        std::vector<std::string> args = commande_film();
        args.insert(args.end(), {"--frames", "100000", "-o", d / "f.gif"});
        pid_t p = lance(args, {}, {}, d / "dit");
        // Halfway: the temporary file is there and has grown.
        bool commence = jusqua(LENTEUR * 20s, [&] {
            for (const auto &e : fs::directory_iterator(d.chemin))
                if (e.path().filename().string().rfind(".f.gif.", 0) == 0 && e.file_size() > 100000)
                    return true;
            return false;
        });
        EXPECT_TRUE(commence) << "no temporary file grew";
        kill(p, s);
        int statut = attend(p, LENTEUR * 5s);
        ASSERT_NE(statut, -1) << "still running 5 s after the signal";
        EXPECT_TRUE(WIFSIGNALED(statut) && WTERMSIG(statut) == s) << "wait status " << statut;
        EXPECT_EQ(lit_fichier(d / "f.gif"), ancien);
        fs::remove(d / "dit");
        EXPECT_EQ(d.noms(), std::vector<std::string>{"f.gif"});
    }
}

// When each read ended: what had been read by then, and the seconds since
// the reading began.
using Arrivees = std::vector<std::pair<size_t, double>>;

// Reads fd while p runs, and to its end once p has ended (once esclave, the
// test's own hold on a terminal, is let go). p's wait status, or -1 if it
// was still running after delai.
int recueille(pid_t p, int fd, std::string *lu, int esclave = -1, std::chrono::milliseconds delai = LENTEUR * 60s,
              Arrivees *quand = nullptr)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto debut = std::chrono::steady_clock::now(), fin = debut + delai;
    char tampon[65536];
    int statut = 0;
    auto note = [&](ssize_t n) {
        lu->append(tampon, n);
        std::chrono::duration<double> depuis = std::chrono::steady_clock::now() - debut;
        if (quand)
            quand->push_back({lu->size(), depuis.count()});
    };
    for (;;) {
        ssize_t n = read(fd, tampon, sizeof tampon);
        if (n > 0) {
            note(n);
            continue;
        }
        if (waitpid(p, &statut, WNOHANG) == p)
            break;
        if (std::chrono::steady_clock::now() > fin) {
            tue(p);
            return -1;
        }
        std::this_thread::sleep_for(5ms);
    }
    if (esclave >= 0)
        close(esclave);
    ssize_t n;
    while ((n = read(fd, tampon, sizeof tampon)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            note(n);
    return statut;
}

enum Genre { FICHIER, DOSSIER, LIEN, TUBE, NOEUD, TERMINAL, DESCRIPTEUR };

// What the test puts in its folder before the run. A terminal is a link to
// a pseudo-terminal the test opens and reads; a descriptor, a link through
// /proc/self/fd to a file the test opened and deleted.
struct Chose {
    Genre genre;
    std::string nom;
    std::string vers = "";  // a link's target; '@' stands for the folder
    unsigned mode = 0;      // a file's mode; a node's minor under major 1; the bytes a
                            // descriptor's file holds before the run
};

struct Cible {
    const char *quoi;
    std::vector<Chose> choses;
    const char *sortie;  // given to -o, in the folder
    unsigned masque;     // the umask it runs under
    int code;
    const char *ou;      // the file the GIF must end in, or ""
    unsigned mode;       // that file's mode
    const char *mot;     // the reason it cannot write, or ""
};

// A file in vrai/ at the end of n links, l1 to l2 and so on.
std::vector<Chose> chaine(int n)
{
    std::vector<Chose> c = {{DOSSIER, "vrai"}, {FICHIER, "vrai/f.gif", "", 0640}};
    for (int i = 1; i <= n; i++)
        c.push_back({LIEN, "l" + std::to_string(i), i < n ? "l" + std::to_string(i + 1) : "vrai/f.gif"});
    return c;
}

// Lets the test make device nodes of its own: as root, on a file system
// that does not forbid them.
bool noeuds_permis(const std::string &dossier, std::string *pourquoi)
{
    std::string essai = dossier + "/essai";
    if (mknod(essai.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        *pourquoi = std::string("mknod: ") + strerror(errno);
        return false;
    }
    int fd = open(essai.c_str(), O_RDONLY);
    *pourquoi = fd < 0 ? std::string("open: ") + strerror(errno) : "";
    if (fd >= 0)
        close(fd);
    unlink(essai.c_str());
    return fd >= 0;
}

// Whatever -o names, a file is replaced only by a complete GIF, with the
// mode the old one had, or the umask's for a new one; a link leads to the
// file it names, which is the one replaced, beside which the temporary file
// was made; what exists and is not a file is written into and left as it
// is. Nothing else appears in the folder.
TEST(Film, WritesToWhatTheOutputNames)
{
    const Cible cas[] = {
        {"a new file, umask 022", {}, "f.gif", 022, 0, "f.gif", 0644, ""},
        {"a new file, umask 077", {}, "f.gif", 077, 0, "f.gif", 0600, ""},
        {"a file of mode 600, umask 022", {{FICHIER, "f.gif", "", 0600}}, "f.gif", 022, 0, "f.gif", 0600, ""},
        {"a file of mode 664, umask 077", {{FICHIER, "f.gif", "", 0664}}, "f.gif", 077, 0, "f.gif", 0664, ""},
        {"a symbolic link",
         {{DOSSIER, "vrai"}, {FICHIER, "vrai/f.gif", "", 0640}, {LIEN, "l", "vrai/f.gif"}},
         "l", 022, 0, "vrai/f.gif", 0640, ""},
        {"a link to a link, each relative to its own folder",
         {{DOSSIER, "a"}, {DOSSIER, "vrai"}, {FICHIER, "vrai/f.gif", "", 0600}, {LIEN, "a/l1", "../vrai/f.gif"},
          {LIEN, "l2", "a/l1"}},
         "l2", 022, 0, "vrai/f.gif", 0600, ""},
        {"an absolute link",
         {{DOSSIER, "vrai"}, {FICHIER, "vrai/f.gif", "", 0604}, {LIEN, "l", "@/vrai/f.gif"}},
         "l", 022, 0, "vrai/f.gif", 0604, ""},
        {"a dangling link: the file it names is made", {{DOSSIER, "vrai"}, {LIEN, "l", "vrai/f.gif"}},
         "l", 022, 0, "vrai/f.gif", 0644, ""},
        {"a dangling link into no folder", {{LIEN, "l", "absent/f.gif"}}, "l", 022, 1, "", 0,
         "No such file or directory"},
        {"a loop of links", {{LIEN, "l", "m"}, {LIEN, "m", "l"}}, "l", 022, 1, "", 0,
         "Too many levels of symbolic links"},
        {"a FIFO, read by the test", {{TUBE, "t"}}, "t", 022, 0, "", 0, ""},
        {"a link to a terminal, read by the test", {{TERMINAL, "tty"}}, "tty", 022, 0, "", 0, ""},
        {"a link to a deleted file's descriptor, as /dev/stdout can be", {{DESCRIPTEUR, "fd"}}, "fd", 022, 0, "",
         0, ""},
        {"a link to a deleted file's descriptor, the file longer than the GIF", {{DESCRIPTEUR, "fd", "", 1 << 16}},
         "fd", 022, 0, "", 0, ""},
        {"a chain of 20 links", chaine(20), "l1", 022, 0, "vrai/f.gif", 0640, ""},
        {"a chain of 40 links, the kernel's own limit", chaine(40), "l1", 022, 0, "vrai/f.gif", 0640, ""},
        {"a chain of 41 links", chaine(41), "l1", 022, 1, "", 0, "Too many levels of symbolic links"},
        {"a character device made here, as /dev/null is", {{NOEUD, "nul", "", 3}}, "nul", 022, 0, "", 0, ""},
        {"a character device made here, as /dev/full is", {{NOEUD, "plein", "", 7}}, "plein", 022, 1, "", 0,
         "No space left on device"},
    };
    Dossier r;
    ASSERT_EQ(film({"--seed", "5", "--frames", "4", "-o", r / "ref.gif"}, r), 0);
    const std::string reference = lit_fichier(r / "ref.gif");
    ASSERT_EQ(lit_animation(r / "ref.gif").images.size(), 4u);
    const std::string ancien = "an earlier animation\n";
    std::string pourquoi;
    const bool noeuds = noeuds_permis(r.chemin, &pourquoi);
    if (!noeuds)
        std::cout << "No device node of the test's own (" << pourquoi
                  << "): a pseudo-terminal stands in for each, written into and read back\n";

    for (Cible c : cas) {
        SCOPED_TRACE(c.quoi);
        Dossier d;
        std::vector<Chose> choses = c.choses;
        int lecture = -1, maitre = -1, esclave = -1;
        for (Chose &k : choses) {
            std::string chemin = d / k.nom;
            if (k.genre == NOEUD && !noeuds) {
                k.genre = TERMINAL;
                c.code = 0;
                c.mot = "";
            }
            switch (k.genre) {
            case FICHIER:
                {
                    std::ofstream f(chemin);
                    f << ancien;
                }
                ASSERT_EQ(chmod(chemin.c_str(), k.mode), 0);
                break;
            case DOSSIER: fs::create_directory(chemin); break;
            case LIEN:
                if (k.vers[0] == '@')
                    k.vers = d.chemin + k.vers.substr(1);
                fs::create_symlink(k.vers, chemin);
                break;
            case TUBE:
                ASSERT_EQ(mkfifo(chemin.c_str(), 0600), 0);
                lecture = open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                ASSERT_GE(lecture, 0);
                break;
            case NOEUD: ASSERT_EQ(mknod(chemin.c_str(), S_IFCHR | 0666, makedev(1, k.mode)), 0) << strerror(errno); break;
            case TERMINAL:
                {
                    ASSERT_EQ(openpty(&maitre, &esclave, nullptr, nullptr, nullptr), 0);
                    struct termios t;
                    tcgetattr(esclave, &t);
                    cfmakeraw(&t);  // the bytes as they are written
                    tcsetattr(esclave, TCSANOW, &t);
                    k.vers = ttyname(esclave);
                    fs::create_symlink(k.vers, chemin);
                    lecture = maitre;
                    break;
                }
            case DESCRIPTEUR:
                {
                    std::string efface = d / "efface";
                    lecture = open(efface.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);  // inherited
                    ASSERT_GE(lecture, 0);
                    unlink(efface.c_str());
                    if (k.mode) {
                        // Its old tail would outlast a GIF written over it.
                        ASSERT_GT(k.mode, reference.size());
                        ASSERT_EQ(write(lecture, std::string(k.mode, 'x').data(), k.mode), (ssize_t)k.mode);
                    }
                    k.vers = "/proc/self/fd/" + std::to_string(lecture);
                    fs::create_symlink(k.vers, chemin);
                    break;
                }
            }
        }

        Dossier journal;
        mode_t avant = umask(c.masque);
        std::vector<std::string> args = commande_film();
        args.insert(args.end(), {"--seed", "5", "--frames", "4", "-o", d / c.sortie});
        pid_t p = lance(args, {}, {}, journal / "dit");
        umask(avant);
        std::string lu;
        int statut;
        if (lecture >= 0 && (choses[0].genre == TUBE || choses[0].genre == TERMINAL))
            statut = recueille(p, lecture, &lu, esclave);
        else if ((statut = attend(p, LENTEUR * 60s)) == -1)
            tue(p);
        if (lecture >= 0 && choses[0].genre == DESCRIPTEUR) {
            lu.resize(1 << 20);
            lu.resize(std::max<ssize_t>(pread(lecture, &lu[0], lu.size(), 0), 0));
        }
        if (lecture >= 0)
            close(lecture);
        std::string dit = lit_fichier(journal / "dit");
        ASSERT_TRUE(statut != -1 && WIFEXITED(statut)) << "wait status " << statut;
        EXPECT_EQ(WEXITSTATUS(statut), c.code) << dit;
        if (c.code == 0)
            EXPECT_EQ(dit, "");
        else
            EXPECT_EQ(dit, "feu-film: cannot write '" + (d / c.sortie) + "': " + c.mot + "\n");
        if (lecture >= 0 && c.code == 0) {
            EXPECT_TRUE(lu == reference) << lu.size() << " bytes read, " << reference.size() << " expected";
        }

        std::vector<std::string> noms;
        for (const Chose &k : choses) {
            SCOPED_TRACE(k.nom);
            std::string chemin = d / k.nom;
            struct stat st;
            ASSERT_EQ(lstat(chemin.c_str(), &st), 0) << "gone";
            noms.push_back(k.nom);
            switch (k.genre) {
            case FICHIER:
                EXPECT_TRUE(S_ISREG(st.st_mode));
                EXPECT_EQ(st.st_mode & 07777, k.nom == c.ou ? c.mode : k.mode);
                EXPECT_TRUE(lit_fichier(chemin) == (k.nom == c.ou ? reference : ancien));
                break;
            case DOSSIER: EXPECT_TRUE(S_ISDIR(st.st_mode)); break;
            case TUBE: EXPECT_TRUE(S_ISFIFO(st.st_mode)); break;
            case NOEUD: EXPECT_TRUE(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, k.mode)); break;
            case LIEN:
            case TERMINAL:
            case DESCRIPTEUR:
                EXPECT_TRUE(S_ISLNK(st.st_mode));
                EXPECT_EQ(fs::read_symlink(chemin), k.vers);
                break;
            }
        }
        if (*c.ou && std::find(noms.begin(), noms.end(), c.ou) == noms.end()) {
            struct stat st;
            ASSERT_EQ(lstat((d / c.ou).c_str(), &st), 0) << c.ou << " was not made";
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            EXPECT_TRUE(lit_fichier(d / c.ou) == reference) << c.ou;
            noms.push_back(c.ou);
        }
        std::vector<std::string> la;
        for (const auto &e : fs::recursive_directory_iterator(d.chemin))
            la.push_back(e.path().string().substr(d.chemin.size() + 1));
        std::sort(la.begin(), la.end());
        std::sort(noms.begin(), noms.end());
        EXPECT_EQ(la, noms);
        if (maitre >= 0)
            close(maitre);
    }
}

// Runs feu-film on a terminal of its own, colonnes wide (0: a size never
// set, as under script); what the terminal showed, and the wait status.
int sur_terminal(std::vector<std::string> args, int colonnes, std::string *vu, Arrivees *quand = nullptr)
{
    std::vector<std::string> c = commande_film();
    args.insert(args.begin(), c.begin(), c.end());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    struct winsize w = {};
    w.ws_col = colonnes;
    w.ws_row = colonnes ? 24 : 0;
    int maitre;
    pid_t p = forkpty(&maitre, nullptr, nullptr, &w);
    if (p < 0)
        return -1;
    if (p == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int statut = recueille(p, maitre, vu, -1, LENTEUR * 60s, quand);
    close(maitre);
    return statut;
}

struct Ecran {
    std::vector<std::string> args;
    int colonnes;
    int code;
    std::string premiere;  // the first line drawn, or all it says
    std::string derniere;  // how the last line starts
};

// The bar on terminals of every width: each redraw shorter than the
// terminal, so that it never wraps onto a new line, the bar giving way
// first. On a terminal, a GIF on standard output is refused, and nothing
// but the one line is written.
TEST(Film, OnATerminal)
{
    const std::string sans(30, ' '), plein(30, '#');
    const Ecran cas[] = {
        {{"--frames", "400"}, 80, 0, "[" + sans + "] 1/400 frames", "[" + plein + "] 400/400 frames, done in "},
        {{"--frames", "400"}, 0, 0, "[" + sans + "] 1/400 frames", "[" + plein + "] 400/400 frames, done in "},
        {{"--frames", "400"}, 40, 0, "[" + std::string(24, ' ') + "] 1/400 frames", "400/400 frames, done in "},
        {{"--frames", "400"}, 20, 0, "1/400 frames", "400/400 frames, done in "},
        {{"--frames", "400"}, 12, 0, "1/400 frame", "400/400 frames, done in "},  // the count alone is as wide
        {{"--frames", "400"}, 8, 0, "1/400 f", "400/400 frames, done in "},
        {{"--frames", "3", "-o", "-"}, 80, 2,
         "feu-film: standard output is a terminal: a GIF there would only garble it (see feu-film --help)\r\n", ""},
    };
    for (const Ecran &c : cas) {
        std::string ligne;
        for (const std::string &a : c.args)
            ligne += " " + a;
        SCOPED_TRACE("feu-film" + ligne + ", " + std::to_string(c.colonnes) + " columns");
        Dossier d;
        std::vector<std::string> args = c.args;
        if (c.code == 0)
            args.insert(args.end(), {"-o", d / "f.gif"});
        std::string vu;
        int statut = sur_terminal(args, c.colonnes, &vu);
        ASSERT_TRUE(statut != -1 && WIFEXITED(statut)) << "wait status " << statut;
        EXPECT_EQ(WEXITSTATUS(statut), c.code) << ::testing::PrintToString(vu);
        if (c.code != 0) {
            EXPECT_EQ(vu, c.premiere);
            EXPECT_TRUE(d.noms().empty());
            continue;
        }
        // \r before each redraw, \r\n (the terminal's) after the last.
        ASSERT_EQ(vu.rfind("\r\n"), vu.size() - 2) << vu;
        EXPECT_EQ(std::count(vu.begin(), vu.end(), '\n'), 1) << vu;
        std::vector<std::string> lignes;
        for (size_t i = vu.find('\r'); i < vu.size() - 2; i = vu.find('\r', i + 1))
            lignes.push_back(vu.substr(i + 1, vu.find('\r', i + 1) - i - 1));
        ASSERT_GE(lignes.size(), 2u) << vu;
        EXPECT_EQ(lignes[0], c.premiere);
        EXPECT_EQ(lignes.back().rfind(c.derniere, 0), 0u) << lignes.back();
        size_t largeur = c.colonnes ? c.colonnes : 80;
        for (size_t i = 0; i + 1 < lignes.size(); i++)
            EXPECT_LT(lignes[i].size(), largeur) << "'" << lignes[i] << "'";
        EXPECT_EQ(lit_fichier(d / "f.gif").substr(0, 6), "GIF89a");
    }
}

// Thirty columns: the bar and the count at first, then, once there is a
// time left to show, the count and the time without the bar, a shorter
// line, which must still cover the one before it, or its tail stays on
// screen ("9 s leftt"). The time left is a guess from the pace so far; with
// Enter down all along each frame costs about the same, so at each redraw
// the time taken plus the time left comes to about what the whole run took.
// About: on a shared machine the rest of the run may go faster or slower as
// other work starts or stops. So within a factor of 2 of the whole, give or
// take a second (whole seconds shown, and when this test reads the line).
// A guess off by the fraction done, as one from the total instead of the
// frames done would be, is a tenth of the truth at 10 % done, and falls
// below half the whole from its first redraws, at 0.5 s, once the run takes
// 8 s or more: the frames are raised until it does.
// "N/M frames, S s left", padded with spaces: a line that guesses.
bool devine(const std::string &ligne, int *faites, int *tout, int *reste)
{
    int n = 0;
    if (sscanf(ligne.c_str(), "%d/%d frames, %d s left%n", faites, tout, reste, &n) != 3 || n == 0)
        return false;
    return ligne.find_first_not_of(' ', n) == std::string::npos;
}

TEST(Film, TimeLeftAddsUpAndEachRedrawCoversTheLast)
{
    int images = 1000;
    for (int essai = 1;; essai++) {
        SCOPED_TRACE(std::to_string(images) + " frames");
        Dossier d;
        std::string vu;
        Arrivees quand;
        std::string tout = "1-" + std::to_string(images);
        int statut = sur_terminal({"--frames", std::to_string(images), "--enter", tout, "-o", d / "f.gif"}, 30, &vu,
                                  &quand);
        ASSERT_TRUE(statut != -1 && WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "wait status " << statut;
        ASSERT_EQ(vu.rfind("\r\n"), vu.size() - 2) << vu;
        // Each line, and when it came.
        std::vector<std::string> lignes;
        std::vector<double> arrivees;
        for (size_t i = vu.find('\r'); i < vu.size() - 2; i = vu.find('\r', i + 1)) {
            lignes.push_back(vu.substr(i + 1, vu.find('\r', i + 1) - i - 1));
            arrivees.push_back(std::lower_bound(quand.begin(), quand.end(), std::make_pair(i + 1, 0.0))->second);
        }
        ASSERT_GE(lignes.size(), 2u) << vu;
        EXPECT_EQ(lignes[0], "[" + std::string(13, ' ') + "] 1/" + std::to_string(images) + " frames");
        for (size_t i = 1; i < lignes.size(); i++)
            EXPECT_GE(lignes[i].size(), lignes[i - 1].size())
                << "'" << lignes[i] << "' drawn over '" << lignes[i - 1] << "'";

        double total = arrivees.back() - arrivees[0];
        if (total < 8 && images < 10000 && essai < 3) {
            images = std::min(10000, (int)(images * 10 / std::max(total, 0.5)));
            continue;
        }
        int tot = 0;  // guesses while a quarter of the frames or less were done
        for (size_t i = 1; i + 1 < lignes.size(); i++) {
            int faites, tout_lu, reste;
            if (!devine(lignes[i], &faites, &tout_lu, &reste))
                continue;
            double pris = arrivees[i] - arrivees[0];
            ASSERT_EQ(tout_lu, images);
            tot += faites * 4 <= images;
            std::ostringstream quoi;
            quoi << std::fixed << std::setprecision(2) << "'" << lignes[i] << "' after " << pris << " s of " << total;
            EXPECT_GE(pris + reste, total / 2 - 1) << quoi.str();
            EXPECT_LE(pris + reste, total * 2 + 1) << quoi.str();
        }
        EXPECT_GT(tot, 0) << "no time left shown while a quarter or less was done, in " << total << " s";
        break;
    }
}

}  // namespace
