// feu-film run for real, as a process: its GIFs read back with giflib's
// reader and held to the headless pages seen through the palette; its
// refusals read from its exit status and its words; its output file never
// partial.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>

#include "allegro_sans_ecran.h"
#include "animation.h"
#include "palette.h"
#include "processus.h"
#include "simulation.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A folder of its own for each test, removed with it.
struct Dossier {
    std::string chemin;
    Dossier()
    {
        // mkdtemp writes the name it picks over the X's, so this has to be a writable array. On
        // failure chemin stays empty, and the destructor then removes nothing.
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
        // A directory is listed in no set order; sorted, the names can be compared with a fixed
        // list.
        std::sort(n.begin(), n.end());
        return n;
    }
};

// Runs feu-film to its end; its exit code, and what it said.
int film(std::vector<std::string> args, const Dossier &d, std::string *dit = nullptr)
{
    // The program's output and errors both go to the file "dit" in the test's own folder. It is
    // deleted before returning, so that a later d.noms() shows only what feu-film itself left. A
    // run past 60 s is killed and gives -1, as does one ended by a signal.
    args.insert(args.begin(), FEU_FILM);
    pid_t p = lance(args, {}, {}, d / "dit");
    int statut = attend(p, 60s);
    if (statut == -1)
        tue(p);
    if (dit)
        *dit = lit_fichier(d / "dit");
    fs::remove(d / "dit");
    return statut != -1 && WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

// The colour a page's palette index should have in the GIF, as 0xRRGGBB. Allegro's palette holds 0
// to 63 for each component, and _rgb_scale_6 stretches that to 0 to 255, so 63 becomes 255.
uint32_t couleur(int indice)
{
    const RGB &c = pal[indice];
    return (uint32_t)(_rgb_scale_6[c.r] << 16 | _rgb_scale_6[c.g] << 8 | _rgb_scale_6[c.b]);
}

struct Rendu {
    unsigned graine;
    int images;
    const char *entree;       // as given to --enter
    std::vector<int> frappes;  // the same frames
    // One frame in chaque is kept, each pixel becomes echelle pixels a side, and ips is the number
    // of kept frames shown per second.
    int chaque, echelle, ips;
};

// Every kept frame, pixel for pixel (each a block of echelle x echelle), the
// delays adding up to the rate asked for, and looping for ever.
TEST(Film, FramesAreTheHeadlessPagesThroughThePalette)
{
    // The third case is the uneven one: 30 frames, one in 3 kept, give 10 images, and at 30 a
    // second they last 10 * 100 / 30 = 33 hundredths, which 10 equal whole delays cannot add up
    // to. Hence the check on the sum and not on each delay.
    const Rendu cas[] = {
        {1765000000, 30, "", {}, 1, 1, 50},
        {1, 24, "5-8,20", {5, 6, 7, 8, 20}, 1, 1, 50},
        {42, 30, "3,10-12", {3, 10, 11, 12}, 3, 1, 30},
        {7, 12, "4", {4}, 2, 2, 50},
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

        // The reference is simulated here with the same seed and the same Enter frames, alongside
        // the GIF's images.
        BITMAP *page = demarre(c.graine);
        int total = 0;
        for (int k = 1; k <= c.images; k++) {
            // Called for every frame, kept or not, since the page of a kept frame builds on those
            // before it. Skipping the others would compare the GIF with an earlier moment of the
            // fire.
            image(page, std::find(c.frappes.begin(), c.frappes.end(), k) != c.frappes.end());
            if (k % c.chaque)
                continue;
            // Kept frames are counted from 0 in the GIF: with one in 3 kept, frame 3 is image 0
            // and frame 30 is image 9.
            int n = k / c.chaque - 1;
            const std::vector<uint32_t> &im = a.images[n];
            int differents = 0;
            // Dividing by echelle sends a whole block to its one source pixel: at scale 2, rows 0
            // and 1 both read row 0 of the page. Differences are counted and checked once, so that
            // a bad frame gives one failure and not one per pixel.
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
    // A shell is needed for the redirection. Only standard output goes into the file, so any stray
    // text printed there would be mixed with the GIF's bytes.
    pid_t p = lance({"sh", "-c", std::string(FEU_FILM) + " --seed 3 --frames 5 -o - > " + (d / "f.gif")});
    int statut = attend(p, 30s);
    ASSERT_TRUE(statut != -1 && WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    Animation a = lit_animation(d / "f.gif");
    ASSERT_EQ(a.erreur, "");
    EXPECT_EQ(a.images.size(), 5u);
}

struct Refus {
    std::vector<std::string> args;
    int code;
    const char *mot;  // what the one line must say
};

// One line naming the problem, 2 for the command line and 1 for the output,
// and no file left behind.
TEST(Film, RefusesBadInputWithOneLineAndNoFile)
{
    // Limits are tried just outside, such as 0 and 100001 frames or a seed of 4294967296, which is
    // 2^32. The twenty-digit number is too big for 64 bits and must be refused as out of range,
    // not wrapped round.
    const Refus cas[] = {
        {{"--seed", "1"}, 2, "no output file"},
        {{"-o", ""}, 2, "file name is empty"},
        {{"--colour", "x", "-o", "f.gif"}, 2, "unknown option '--colour'"},
        {{"-x", "-o", "f.gif"}, 2, "unknown option '-x'"},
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
        {{"-o", "absent/f.gif", "--frames", "2"}, 1, "cannot write 'absent/f.gif': No such file or directory"},
        {{"-o", "dossier", "--frames", "2"}, 1, "cannot write 'dossier': Is a directory"},
    };
    for (const Refus &c : cas) {
        std::string ligne;
        for (const std::string &a : c.args)
            ligne += " '" + a + "'";
        SCOPED_TRACE("feu-film" + ligne);
        Dossier d;
        // Gives the "Is a directory" case its target, while "absent" is never created, for the
        // missing folder case.
        fs::create_directory(d / "dossier");
        std::vector<std::string> args;
        // Only the output names used in the table are moved into the test's folder; other
        // arguments pass as written, since the messages quote them.
        for (const std::string &a : c.args)
            args.push_back(a == "f.gif" || a.rfind("absent/", 0) == 0 || a == "dossier" ? d / a : a);
        std::string dit;
        EXPECT_EQ(film(args, d, &dit), c.code);
        std::string attendu = std::string(c.mot);
        // The program quotes the full path, known only now, so the folder is put in after the 14
        // characters of "cannot write '": 'absent/f.gif' becomes the folder's path followed by
        // /absent/f.gif.
        if (attendu.find("cannot write '") == 0)
            attendu = "cannot write '" + d.chemin + "/" + attendu.substr(14);
        EXPECT_NE(dit.find(attendu), std::string::npos) << dit;
        EXPECT_EQ(std::count(dit.begin(), dit.end(), '\n'), 1) << dit;
        EXPECT_EQ(dit.rfind("feu-film: ", 0), 0u) << dit;
        EXPECT_EQ(d.noms(), std::vector<std::string>{"dossier"});
    }
}

// On a terminal (script gives it one) the bar is drawn over itself and ends
// with the time taken; elsewhere nothing is said (checked above).
TEST(Film, ShowsProgressOnATerminal)
{
    Dossier d;
    std::string commande = std::string(FEU_FILM) + " --frames 200 -o " + (d / "f.gif");
    // With -e, script exits with the command's own status, so the check below is about feu-film.
    // What the terminal showed comes out on script's output, while its own record goes to
    // /dev/null.
    pid_t p = lance({"script", "-qec", commande, "/dev/null"}, {}, {}, d / "terminal");
    int statut = attend(p, 30s);
    ASSERT_TRUE(statut != -1 && WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    std::string vu = lit_fichier(d / "terminal");
    // At 1 frame of 200 no cell of the bar is filled yet. The carriage return in front is what
    // draws each state over the last.
    EXPECT_NE(vu.find("\r[                              ] 1/200 frames"), std::string::npos) << vu;
    EXPECT_NE(vu.find("\r[##############################] 200/200 frames, done in "), std::string::npos) << vu;
}

TEST(Film, HelpAndVersion)
{
    Dossier d;
    std::string dit;
    EXPECT_EQ(film({"--help"}, d, &dit), 0);
    for (const char *mot : {"--output", "--seed", "--frames", "--enter", "--fps", "--every", "--scale",
                            "fastest rate browsers honour"})
        EXPECT_NE(dit.find(mot), std::string::npos) << mot;
    EXPECT_EQ(film({"--version"}, d, &dit), 0);
    EXPECT_EQ(dit, "feu-film 1.0\n");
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
        // The longest render allowed, so that it is still going when the signal comes. lance has
        // put these signals back to their default action, so one ignored by the test runner is not
        // ignored here too.
        pid_t p = lance({FEU_FILM, "--frames", "100000", "-o", d / "f.gif"}, {}, {}, d / "dit");
        // Halfway: the temporary file is there and has grown.
        bool commence = jusqua(20s, [&] {
            for (const auto &e : fs::directory_iterator(d.chemin))
                if (e.path().filename().string().rfind(".f.gif.", 0) == 0 && e.file_size() > 100000)
                    return true;
            return false;
        });
        // Not an ASSERT, which would return at once and skip the signal and the wait below,
        // leaving the child unreaped.
        EXPECT_TRUE(commence) << "no temporary file grew";
        kill(p, s);
        int statut = attend(p, 5s);
        ASSERT_NE(statut, -1) << "still running 5 s after the signal";
        // An exit code, even a failing one, does not pass: the parent must see a death by this
        // very signal, as a shell does to know its command was interrupted.
        EXPECT_TRUE(WIFSIGNALED(statut) && WTERMSIG(statut) == s) << "wait status " << statut;
        EXPECT_EQ(lit_fichier(d / "f.gif"), ancien);
        // This run did not go through film(), which would have removed its output file.
        fs::remove(d / "dit");
        EXPECT_EQ(d.noms(), std::vector<std::string>{"f.gif"});
    }
}

}  // namespace
