// feu-veille in a real X server: the screensaver's shared cases
// (test_veille.cpp) over the Linux hack and its arm64 build under qemu, and
// what only X has: SIGTERM and SIGSTOP, a window of its own, a 16-bit
// screen, and the real xscreensaver daemon starting and ending it, one hack
// for each screen.
#include "veille.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::string hex(Window w)
{
    char t[32];
    snprintf(t, sizeof t, "0x%lx", (unsigned long)w);
    return t;
}

bool visible(Display *dpy, Window w)
{
    XWindowAttributes a;
    return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

const uint32_t GRIS = 0x808080;

// Windows the test makes on the root, grey so that the black around the
// page shows it was drawn; no window manager moves them.
Window fenetre_grise(Display *dpy, int l, int h, int x = 0)
{
    XSetWindowAttributes at;
    at.override_redirect = True;
    at.background_pixel = GRIS;
    Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), x, 0, l, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel, &at);
    XMapWindow(dpy, w);
    XSync(dpy, False);
    if (!jusqua(20s, [&] { return visible(dpy, w); }))
        return 0;
    return w;
}

struct VeilleuseX11 : Veilleuse {
    std::vector<std::string> devant;  // the emulator and its options, or nothing
    std::string exe;

    VeilleuseX11(const std::string &n, Plateforme *p, std::vector<std::string> d, std::string e)
        : Veilleuse(n, p, "1920x1080x24", GRIS), devant(std::move(d)), exe(std::move(e))
    {
        refus = {{{"--frobnicate"}, "frobnicate"}, {{"--delay", "10"}, "10"}, {{"--window-id", "fenetre"}, "fenetre"},
                 {{"--root", "--window-id", "0x400001"}, "--root"}};
    }
    std::vector<std::string> commande(std::vector<std::string> args) const
    {
        std::vector<std::string> c = devant;
        c.push_back(exe);
        c.insert(c.end(), args.begin(), args.end());
        return c;
    }
    std::vector<Window> faites;
    Window hote(Harness &b, int l, int h) override
    {
        faites.push_back(fenetre_grise(b.dpy, l, h));
        return faites.back();
    }
    void nettoie(Harness &b) override
    {
        for (Window w : faites)
            if (w)
                XDestroyWindow(b.dpy, w);
        XSync(b.dpy, False);
        faites.clear();
    }
    void redimensionne(Harness &b, Window w, int l, int h) override
    {
        XResizeWindow(b.dpy, w, l, h);
        XSync(b.dpy, False);
    }
    void lance(Harness &b, Window w, unsigned graine, int images) override
    {
        std::vector<std::string> args = {"--window-id", hex(w), "--seed", std::to_string(graine), "--delay",
                                         std::to_string(delai), "--bursts", std::to_string(rafales)};
        if (images)
            args.insert(args.end(), {"--frames", std::to_string(images)});
        b.demo = ::lance(commande(args), {"DISPLAY=" + b.affichage}, {}, b.dossier + "/sortie");
    }
    // SIGTERM, as xscreensaver sends it: the hack does not catch it, and
    // dies of it at once. (Under qemu the emulator catches every signal to
    // hand it on: only the ending is seen.)
    void arrete(Harness &b, Window) override
    {
        if (devant.empty()) {
            std::optional<unsigned long long> captes = signaux(b.demo, "SigCgt"), ignores = signaux(b.demo, "SigIgn");
            ASSERT_TRUE(captes && ignores);
            EXPECT_FALSE((*captes | *ignores) >> (SIGTERM - 1) & 1) << "SIGTERM is caught or ignored";
        }
        kill(b.demo, SIGTERM);
        int statut = b.statut_demo(60s);
        EXPECT_TRUE(statut != -1 && WIFSIGNALED(statut) && WTERMSIG(statut) == SIGTERM)
            << "wait status " << statut << "; it said: " << b.fichier("sortie");
    }
    std::pair<int, std::string> refuse(Harness &b, const std::vector<std::string> &args) override
    {
        b.demo = ::lance(commande(args), {"DISPLAY=" + b.affichage}, {}, b.dossier + "/sortie");
        return {b.fin_demo(60s), b.fichier("sortie")};
    }
};

}  // namespace

extern Plateforme *plateforme_x11, *plateforme_arm64;

namespace {

VeilleuseX11 x11("x11", plateforme_x11, {}, FEU_VEILLE);
VeilleuseX11 arm64("arm64", plateforme_arm64, {FEU_QEMU, "-L", FEU_SYSROOT_ARM64}, FEU_ARM64 "/feu-veille");

}  // namespace

INSTANTIATE_TEST_SUITE_P(X11, Veille, ::testing::Values(&x11));
INSTANTIATE_TEST_SUITE_P(Arm64, Veille, ::testing::Values(&arm64));

namespace {

class VeilleX11 : public Veille {};

int lit(const Capture &c)
{
    int n = 0;
    for (uint32_t p : c.pixels)
        n += p != 0;
    return n;
}

// Stopped, it draws nothing; let go, it goes on from where it was, and
// SIGTERM still ends it.
TEST_P(VeilleX11, SigstopAndSigcontDoItNoHarm)
{
    Window w = GetParam()->hote(*this, 320, 240);
    ASSERT_NE(w, 0u);
    GetParam()->lance(*this, w, 7, 0);
    // The grey of the window is lit too: fire, so that it stops mid-run.
    ASSERT_TRUE(attend_feu(w)) << fichier("sortie");
    kill(demo, SIGSTOP);
    ASSERT_TRUE(jusqua(20s, [&] {
        siginfo_t info{};
        return waitid(P_PID, demo, &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 && info.si_pid == demo;
    })) << "not stopped";
    Capture arretee = capture(w);
    kill(demo, SIGCONT);
    Capture c;
    EXPECT_TRUE(jusqua(20s, [&] { return (c = capture(w)).pixels != arretee.pixels; })) << "no frame after SIGCONT";
    EXPECT_EQ(statut_demo(0ms), -1) << fichier("sortie");
    GetParam()->arrete(*this, w);
}

// Two windows, two hacks started together without a seed, as xscreensaver
// starts one per monitor, each to stop after its first frame: once a
// window shows fire and none of its grey is left, it holds that frame, the
// only one it will draw; the two differ.
TEST_P(VeilleX11, EachWindowHasAFireOfItsOwn)
{
    auto *v = dynamic_cast<VeilleuseX11 *>(GetParam());
    ASSERT_NE(v, nullptr);
    Window a = fenetre_grise(dpy, 800, 600), b = fenetre_grise(dpy, 800, 600, 900);
    ASSERT_TRUE(a && b);
    std::vector<std::string> options = {"--frames", "1", "--window-id"};
    std::vector<std::string> ca = options, cb = options;
    ca.push_back(hex(a)), cb.push_back(hex(b));
    demo = lance(v->commande(ca), {"DISPLAY=" + affichage}, {}, dossier + "/sortie");
    pid_t autre = lance(v->commande(cb), {"DISPLAY=" + affichage}, {}, dossier + "/sortie-b");
    auto premiere = [&](Window w, Capture &c) {
        return jusqua(60s, [&] {
            c = capture(w);
            return !c.pixels.empty() && lit(c) > 0 &&
                   std::find(c.pixels.begin(), c.pixels.end(), GRIS) == c.pixels.end();
        });
    };
    Capture pa, pb;
    EXPECT_TRUE(premiere(a, pa)) << fichier("sortie");
    EXPECT_TRUE(premiere(b, pb)) << fichier("sortie-b");
    EXPECT_NE(pa.pixels, pb.pixels) << "both windows show the same fire";
    tue(autre);
}

// Run by hand: a window of its own, 800x600, that its close button, Escape
// or q ends with status 0.
TEST_P(VeilleX11, RunByHandItOpensAWindowOfItsOwn)
{
    auto *v = dynamic_cast<VeilleuseX11 *>(GetParam());
    ASSERT_NE(v, nullptr);
    for (const std::string fin : {"close", "Escape", "q"}) {
        SCOPED_TRACE(fin);
        demo = lance(v->commande({}), {"DISPLAY=" + affichage}, {}, dossier + "/sortie");
        Window w = 0;
        ASSERT_TRUE(jusqua(20s, [&] { return (w = cherche_fenetre(dpy, "Feu-veille", Taille::page)) != 0; }))
            << fichier("sortie") << liste_fenetres(dpy);
        ASSERT_TRUE(attend_images(w));
        if (fin == "close") {
            // What a window manager sends for the close button.
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(dpy, w, False, NoEventMask, &e);
            XFlush(dpy);
        } else {
            xdotool({"windowfocus", "--sync", std::to_string(w)});
            xdotool({"key", fin});
        }
        EXPECT_EQ(fin_demo(60s), 0) << fichier("sortie");
        recommence();
    }
}

INSTANTIATE_TEST_SUITE_P(X11, VeilleX11, ::testing::Values(&x11));
INSTANTIATE_TEST_SUITE_P(Arm64, VeilleX11, ::testing::Values(&arm64));

// A 16-bit screen: the same frames, in the bits it keeps.
struct VeilleuseSeize : VeilleuseX11 {
    VeilleuseSeize() : VeilleuseX11("x11-16", plateforme_x11, {}, FEU_VEILLE) { ecran = "1024x768x16"; }
};
VeilleuseSeize seize;

class VeilleSeize : public Veille {};

TEST_P(VeilleSeize, DrawsTheSameFramesOnASixteenBitScreen)
{
    struct Cas { int l, h; };
    for (const Cas &cas : {Cas{800, 600}, Cas{1024, 768}, Cas{200, 100}}) {
        SCOPED_TRACE(std::to_string(cas.l) + "x" + std::to_string(cas.h));
        Window w = GetParam()->hote(*this, cas.l, cas.h);
        ASSERT_NE(w, 0u);
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(dpy, w, &a));
        ASSERT_EQ(a.depth, 16);
        GetParam()->lance(*this, w, 99, 150);
        Capture c;
        EXPECT_EQ(ecarts(w, attendu(*GetParam(), 99, 150, cas.l, cas.h, 5), c), 0) << fichier("sortie");
        GetParam()->arrete(*this, w);
        recommence();
    }
}

INSTANTIATE_TEST_SUITE_P(X11, VeilleSeize, ::testing::Values(&seize));

}  // namespace

namespace {

// The processes running this program: their ids.
std::vector<pid_t> processus(const std::string &exe)
{
    std::vector<pid_t> p;
    for (const auto &d : std::filesystem::directory_iterator("/proc")) {
        std::error_code e;
        std::filesystem::path lien = std::filesystem::read_symlink(d.path() / "exe", e);
        if (!e && lien == std::filesystem::canonical(exe))
            p.push_back(std::stoi(d.path().filename()));
    }
    return p;
}

// One variable of a process's environment, "" if it has none.
std::string variable(pid_t p, const std::string &nom)
{
    std::string env = lit_fichier("/proc/" + std::to_string(p) + "/environ");
    for (size_t i = 0; i < env.size();) {
        size_t fin = env.find('\0', i);
        std::string v = env.substr(i, fin == std::string::npos ? std::string::npos : fin - i);
        if (v.rfind(nom + "=", 0) == 0)
            return v.substr(nom.size() + 1);
        if (fin == std::string::npos)
            break;
        i = fin + 1;
    }
    return "";
}

// The real xscreensaver, on an X server of two screens, as an unprivileged
// user with a home of its own whose ~/.xscreensaver lists only our hack.
// xscreensaver refuses to run hacks as root: a root test runs it as
// nobody through setpriv.
class Xscreensaver : public Harness {
public:
    static void SetUpTestSuite() { demarre_tout(*plateforme_x11, Gestionnaire::aucun, "800x600x24 640x480x24"); }
    static void TearDownTestSuite() { arrete_tout(); }

    std::string maison;
    pid_t daemon = 0;

    void SetUp() override
    {
        Harness::SetUp();
        // Out of the suite's folder, which only we may enter.
        std::string modele = "/tmp/feu-xscreensaver-XXXXXX";
        ASSERT_NE(mkdtemp(modele.data()), nullptr);
        maison = modele;
        chmod(maison.c_str(), 0755);
        std::ofstream(maison + "/.xscreensaver") << "mode: one\nselected: 0\nfade: False\nunfade: False\n"
                                                    "lock: False\nsplash: False\ntimeout: 0:30:00\n"
                                                    "programs: " FEU_VEILLE " --root\n";
        if (geteuid() == 0) {
            ASSERT_EQ(chown(maison.c_str(), 65534, 65534), 0);
        }
        daemon = lance(comme_lui({"xscreensaver", "-no-splash", "-verbose"}), environnement(), {},
                       maison + "/journal");
        // Asked as a user would, until it answers: then it is running.
        ASSERT_TRUE(jusqua(60s, [&] {
            return statut_demo(0ms), attend(daemon, 0ms) == -1 &&
                   execute(comme_lui({"xscreensaver-command", "-time"}), environnement(), 30s) == 0;
        })) << "xscreensaver did not start. It said:\n" << lit_fichier(maison + "/journal");
    }
    void TearDown() override
    {
        if (daemon) {
            arrete(daemon);
        }
        for (pid_t p : processus(FEU_VEILLE))
            if (variable(p, "XSCREENSAVER_WINDOW") != "")
                kill(p, SIGKILL);
        if (!maison.empty())
            std::filesystem::remove_all(maison);
        Harness::TearDown();
    }
    std::vector<std::string> comme_lui(std::vector<std::string> c)
    {
        if (geteuid() == 0)
            c.insert(c.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        return c;
    }
    std::vector<std::string> environnement() { return {"DISPLAY=" + affichage, "HOME=" + maison}; }
    // Our hacks that xscreensaver runs: each with the window it was given.
    std::vector<std::pair<pid_t, Window>> hacks()
    {
        std::vector<std::pair<pid_t, Window>> h;
        for (pid_t p : processus(FEU_VEILLE)) {
            std::string w = variable(p, "XSCREENSAVER_WINDOW");
            if (!w.empty())
                h.push_back({p, (Window)std::stoul(w, nullptr, 0)});
        }
        return h;
    }
};

bool lit_fenetre(Display *dpy, Window w)
{
    Capture c = capture(dpy, w);
    int n = 0;
    for (uint32_t p : c.pixels)
        n += p != 0;
    return n > 500;
}

// -activate: a hack on each screen's window, each with fire; -deactivate:
// they end. (xscreensaver ends its drawing process right after sending
// them SIGTERM, so its log does not always say how they ended.)
TEST_F(Xscreensaver, ActivateShowsTheFireOnEveryScreenAndDeactivateEndsIt)
{
    ASSERT_EQ(execute(comme_lui({"xscreensaver-command", "-activate"}), environnement(), 30s), 0);
    std::vector<std::pair<pid_t, Window>> h;
    ASSERT_TRUE(jusqua(60s, [&] { return (h = hacks()).size() == 2; }))
        << h.size() << " hacks running. xscreensaver said:\n" << lit_fichier(maison + "/journal");
    EXPECT_NE(h[0].second, h[1].second);
    std::vector<std::string> ecrans;
    for (auto [p, w] : h) {
        ecrans.push_back(variable(p, "DISPLAY"));
        EXPECT_TRUE(jusqua(60s, [&] { return lit_fenetre(dpy, w); }))
            << "no fire in window " << w << ". xscreensaver said:\n" << lit_fichier(maison + "/journal");
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(dpy, w, &a));
        // Each on its own screen, filling it.
        EXPECT_EQ(a.width, XScreenNumberOfScreen(a.screen) == 0 ? 800 : 640);
    }
    std::sort(ecrans.begin(), ecrans.end());
    EXPECT_EQ(ecrans, (std::vector<std::string>{affichage + ".0", affichage + ".1"}));

    auto debut = std::chrono::steady_clock::now();
    ASSERT_EQ(execute(comme_lui({"xscreensaver-command", "-deactivate"}), environnement(), 30s), 0);
    EXPECT_TRUE(jusqua(60s, [&] { return hacks().empty(); })) << "the hacks still run";
    double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    printf("the hacks ended %.2f s after xscreensaver-command -deactivate was started\n", secondes);
}

}  // namespace
