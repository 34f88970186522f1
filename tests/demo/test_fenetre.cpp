// What the demo does the same on every platform, in a real X server: each
// test program instantiates these over its platform (tests_x11 over the
// Linux demo and its arm64 build under qemu, tests_windows over the Windows
// build under Wine). A case that
// one platform does not have says so in its row.
#include "harness.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>

using namespace std::chrono_literals;

TEST_P(Fenetre, OpensAnEightHundredBySixHundredWindowAndEscapeEndsWithZero)
{
    demarre_demo();
    Window w = attend_fenetre();
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(attend_images(w)) << "no fire in the window within 20 s";
    EXPECT_EQ(statut_demo(0ms), -1) << "the demo ended by itself";
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy, w, &a));
    EXPECT_EQ(a.width, 800);
    EXPECT_EQ(a.height, 600);
    pointe(w);
    quitte();
    EXPECT_EQ(fichier("sortie"), "");
}

// With the clock pinned the seed is known, and with the demo stopped after
// its Nth frame the window must show exactly the page a headless run of the
// same frames gives, every pixel in its palette colour.
TEST_P(Fenetre, ShowsExactlyTheFramesOfAHeadlessRun)
{
    // How far the burst can have gone: up, down, sideways, and its size.
    struct Cas { int images, haut, bas, cote, chauds_min; };
    for (const Cas &cas : {Cas{1, 5, 5, 5, 20}, Cas{40, 40, 180, 110, 500}}) {
        SCOPED_TRACE("after " + std::to_string(cas.images) + " frames");
        demarre_demo({TEMPS, "FEU_CALE_FIGE=" + std::to_string(cas.images)}, true);
        Window w = attend_fenetre();
        ASSERT_NE(w, 0u);
        ASSERT_TRUE(attend_ligne("fige " + std::to_string(cas.images))) << fichier("journal");

        BITMAP *page = simule(cas.images);
        Capture c;
        EXPECT_EQ(ecarts(w, page, c), 0);
        destroy_bitmap(page);

        // Fire colours around the burst and black everywhere else.
        int chauds = 0, loin = 0;
        for (int i = 0; i < 600; i++)
            for (int j = 0; j < 800; j++) {
                if (!c.at(i, j))
                    continue;
                if (i < 300 - cas.haut || i > 300 + cas.bas || std::abs(j - 400) > cas.cote)
                    loin++;
                else
                    chauds += (c.at(i, j) & 0x00ff00) != 0;
            }
        EXPECT_EQ(loin, 0);
        EXPECT_GT(chauds, cas.chauds_min);
        reprend();
        pointe(w);
        quitte();
        recommence();
    }
}

// Stopped after frame 10, the key goes down; frames 11 to 15 then run with
// the key table showing it. Enter must throw a burst at the top of each of
// them, drawing the row before the column; the keypad's Enter nothing.
TEST_P(Fenetre, HeldEnterThrowsABurstAtTheTopOfEveryFrame)
{
    struct Cas { const char *touche; bool burst; };
    for (const Cas &cas : {Cas{"Return", true}, Cas{"KP_Enter", false}}) {
        SCOPED_TRACE(cas.touche);
        demarre_demo({TEMPS, "FEU_CALE_FIGE=10,15"}, true);
        Window w = attend_fenetre();
        ASSERT_NE(w, 0u);
        pointe(w);
        ASSERT_TRUE(attend_ligne("fige 10"));
        reprend_avec(cas.touche);
        ASSERT_TRUE(attend_ligne("fige 15"));
        touche(cas.touche, false);

        BITMAP *page = simule(15, cas.burst ? 10 : 15);
        Capture c;
        EXPECT_EQ(ecarts(w, page, c), 0);
        destroy_bitmap(page);
        reprend();
        quitte();
        recommence();
    }
}

// The hooks stop the demo inside the blit of a frame, so a key that goes
// down then is first read by the Escape test of that same frame, and by the
// Enter test of the next; stopped at "frame 0", the demo has made its page
// and not yet begun the first frame. Escape still lets the frame it is seen
// in be moved, faded and shown, the first one too; and a frame with both
// keys down throws its burst, shows it, and ends. Status 0 each time.
TEST_P(Fenetre, EscapeEndsAfterTheFrameInWhichItIsSeen)
{
    struct Appui { int image; const char *touche; };
    struct Cas { std::vector<Appui> appuis; int images; int entree_de; };
    const Cas cas[] = {
        {{{0, "Escape"}}, 1, 1 << 30},
        {{{1, "Escape"}}, 1, 1 << 30},
        {{{2, "Return"}, {3, "Escape"}}, 3, 2},
    };
    for (const Cas &c : cas) {
        std::string figes;
        for (const Appui &a : c.appuis)
            figes += (figes.empty() ? "" : ",") + std::to_string(a.image);
        SCOPED_TRACE("keys down after frames " + figes + ", ends after frame " + std::to_string(c.images));
        demarre_demo({TEMPS, "FEU_CALE_FIGE=" + figes, "FEU_CALE_EMPREINTE=1"}, true);
        Window w = attend_fenetre();
        ASSERT_NE(w, 0u);
        pointe(w);
        for (const Appui &a : c.appuis) {
            ASSERT_TRUE(attend_ligne("fige " + std::to_string(a.image)));
            reprend_avec(a.touche);
        }
        EXPECT_EQ(fin_demo(60s), 0) << fichier("sortie");
        for (const Appui &a : c.appuis)
            touche(a.touche, false);

        std::string journal = fichier("journal");
        EXPECT_NE(journal.find("images " + std::to_string(c.images) + "\n"), std::string::npos) << journal;
        BITMAP *page = simule(c.images, c.entree_de);
        EXPECT_NE(journal.find(ligne_image(c.images, page)), std::string::npos) << journal;
        destroy_bitmap(page);
        recommence();
    }
}

// Running flat out: particles from the centre never rise above row 267, so
// heat higher up can only come from bursts thrown elsewhere. The keypad's
// Enter is another key. The hooks stop nothing here: they say when the
// library's key table has the key, and count the frames.
TEST_P(Fenetre, MainEnterThrowsBurstsElsewhereKeypadEnterDoesNot)
{
    struct Cas { const char *touche; bool ailleurs; };
    for (const Cas &cas : {Cas{"Return", true}, Cas{"KP_Enter", false}}) {
        SCOPED_TRACE(cas.touche);
        demarre_demo({}, true);
        Window w = attend_fenetre();
        ASSERT_NE(w, 0u);
        pointe(w);
        ASSERT_TRUE(attend_images(w)) << "no fire in the window within 20 s";
        ASSERT_TRUE(touche_vue(cas.touche, true)) << "the library's key table never had the key down";
        Capture c;
        int hauts = 0;
        if (cas.ailleurs) {
            // Each frame throws one from a random point: soon one is up there.
            jusqua(20s, [&] {
                c = capture(w);
                return c.largeur == 800 && c.hauteur == 600 && (hauts = allumes(c, 0, 250)) > 0;
            });
        } else {
            // At least 300 frames with the key down: as many bursts, were
            // it the main Enter.
            long depuis = vues(cas.touche, true).back();
            EXPECT_TRUE(jusqua(120s, [&] { return images_montrees() >= depuis + 300; }))
                << "the key went down after frame " << depuis << "; " << images_montrees() << " frames shown since";
            c = capture(w);
            hauts = c.largeur == 800 && c.hauteur == 600 ? allumes(c, 0, 250) : -1;
        }
        touche(cas.touche, false);
        ASSERT_EQ(c.largeur, 800);
        ASSERT_EQ(c.hauteur, 600);

        if (cas.ailleurs)
            EXPECT_GT(hauts, 0) << "no heat above row 250 within 20 s of the key going down";
        else
            EXPECT_EQ(hauts, 0);
        EXPECT_GT(allumes(c, 250, 600), 0);
        // Nothing is ever plotted there, and the fade never writes there.
        for (int i = 0; i < 600; i++)
            for (int j : {0, 799})
                ASSERT_EQ(c.at(i, j), 0u) << i << "," << j;
        for (int i : {0, 599})
            for (int j = 0; j < 800; j++)
                ASSERT_EQ(c.at(i, j), 0u) << i << "," << j;
        quitte();
        recommence();
    }
}

// Ctrl-C (SIGINT; under Wine the console's Ctrl-C) while the demo is
// stopped inside the blit of frame 5: that frame is finished and shown,
// none after it; the library is shut down by the demo itself, its words
// said, and the demo ends as Ctrl-C ends a program there. Then at any
// moment of a frame, running flat out.
TEST_P(Fenetre, CtrlCEndsAfterTheFrameWithTheLibrarysWords)
{
    const Plateforme &p = *GetParam();
    const std::string mots = "Shutting down Allegro due to signal #2" + p.fin_ligne;
    demarre_demo({TEMPS, "FEU_CALE_FIGE=5", "FEU_CALE_EMPREINTE=1"}, true);
    ASSERT_NE(attend_fenetre(), 0u);
    ASSERT_TRUE(attend_ligne("fige 5"));
    kill(demo, SIGINT);
    ASSERT_TRUE(plateforme->ctrl_c_pris(*this)) << "the demo never took the Ctrl-C:\n" << fichier("journal");
    reprend();
    int statut = statut_demo(10s);
    EXPECT_TRUE(statut != -1 && plateforme->par_ctrl_c(statut)) << "wait status " << statut;
    EXPECT_EQ(fichier("sortie"), mots);
    std::string journal = fichier("journal");
    BITMAP *page = simule(5);
    size_t image = journal.find(ligne_image(5, page));
    EXPECT_NE(image, std::string::npos) << journal;
    destroy_bitmap(page);
    EXPECT_EQ(journal.find("image 6 "), std::string::npos) << journal;
    // Not left to the process's end, which would stop the library's
    // threads wherever they are.
    size_t arret = journal.find("allegro_exit\n");
    EXPECT_NE(arret, std::string::npos) << "the library was not shut down:\n" << journal;
    if (image != std::string::npos && arret != std::string::npos) {
        EXPECT_GT(arret, image) << journal;
    }

    std::mt19937 hasard_des_tests(5);
    for (int essai = 0; essai < 5; essai++) {
        SCOPED_TRACE("flat out, try " + std::to_string(essai));
        recommence();
        demarre_demo();
        Window w = attend_fenetre();
        ASSERT_NE(w, 0u);
        // Before the first frame Ctrl-C ends it at once, without a word.
        ASSERT_TRUE(attend_images(w)) << "no fire in the window within 20 s";
        // Then a moment of a frame, at random.
        std::this_thread::sleep_for(std::chrono::milliseconds(hasard_des_tests() % 300));
        ASSERT_EQ(statut_demo(0ms), -1) << "the demo ended by itself";
        kill(demo, SIGINT);
        statut = statut_demo(10s);
        EXPECT_TRUE(statut != -1 && plateforme->par_ctrl_c(statut)) << "wait status " << statut;
        EXPECT_EQ(fichier("sortie"), mots);
    }
}

// Until the frames begin, Ctrl-C ends the demo at once, the system's way:
// no frame, no words, no shutdown of the library by the demo.
TEST_P(Fenetre, CtrlCBeforeTheFirstFrameEndsItAtOnce)
{
    demarre_demo({TEMPS, "FEU_CALE_FIGE=0"}, true);
    ASSERT_NE(attend_fenetre(), 0u);
    ASSERT_TRUE(attend_ligne("fige 0"));
    kill(demo, SIGINT);
    int statut = statut_demo(10s);
    EXPECT_TRUE(statut != -1 && plateforme->par_ctrl_c(statut)) << "wait status " << statut;
    EXPECT_EQ(fichier("sortie"), "");
    EXPECT_EQ(fichier("journal").find("blit screen"), std::string::npos) << fichier("journal");
    EXPECT_EQ(fichier("journal").find("allegro_exit"), std::string::npos) << fichier("journal");
}

// With no X display at all the library cannot start; the message then goes
// to standard output.
TEST_P(Fenetre, NoDisplayGivesTheMessageAndStatusOne)
{
    demarre_demo({}, false, {}, true);
    EXPECT_EQ(fin_demo(60s), 1);
    EXPECT_EQ(fichier("sortie"), "Erreur initialisation graphique" + GetParam()->fin_ligne);
}

// The mode or the page cannot be had: back to text mode, the message shown
// the platform's way, status 1 once it has been answered, and no frame.
TEST_P(Fenetre, FailuresGiveTheMessageAndStatusOneAndNoFrame)
{
    struct Echec {
        std::vector<std::string> sur;  // the platforms it runs on, or every one
        const char *variable;
        const char *message;
        const char *journal;  // the program's calls, in order
    };
    const Echec cas[] = {
        {{}, "FEU_CALE_GFX=1", "Erreur initialisation graphique\n",
         "set_gfx_mode GFX_AUTODETECT_WINDOWED 800 600 0 0 -> -1\n"
         "set_gfx_mode GFX_TEXT 0 0 0 0 -> 0\n"
         "allegro_message Erreur initialisation graphique\n\n"
         "images 0\n"},
        // The Windows build's hooks cannot tell the program's set_palette.
        {{"x11", "arm64"}, "FEU_CALE_PAGE=1", "Erreur allocation page\n",
         "set_gfx_mode GFX_AUTODETECT_WINDOWED 800 600 0 0 -> 0\n"
         "set_palette\n"
         "create_bitmap 800 600 -> NULL\n"
         "set_gfx_mode GFX_TEXT 0 0 0 0 -> 0\n"
         "allegro_message Erreur allocation page\n\n"
         "images 0\n"},
    };
    for (const Echec &c : cas) {
        if (!c.sur.empty() && std::find(c.sur.begin(), c.sur.end(), GetParam()->nom) == c.sur.end())
            continue;
        SCOPED_TRACE(c.variable);
        demarre_demo({c.variable}, true);
        plateforme->repond_message(*this, c.message);
        EXPECT_EQ(fin_demo(60s), 1) << fichier("sortie");
        EXPECT_EQ(fichier("journal"), c.journal);
        recommence();
    }
}

// The window manager's close, asked for while the demo is stopped inside
// the blit of frame 5: the frame ends, it is the one shown, and the demo
// ends with 0 as after Escape.
TEST_P(FenetreOpenbox, CloseEndsAfterTheFrameInWhichItIsHeard)
{
    for (const char *comment : {"wmctrl -c", "Alt+F4"}) {
        SCOPED_TRACE(comment);
        demarre_demo({TEMPS, "FEU_CALE_FIGE=5", "FEU_CALE_EMPREINTE=1"}, true);
        Window w = attend_fenetre();
        ASSERT_NE(w, 0u);
        ASSERT_TRUE(attend_ligne("fige 5"));
        ferme(comment, w);
        ASSERT_TRUE(attend_ligne("fermeture")) << "the close request never reached the demo";
        reprend();
        EXPECT_EQ(fin_demo(60s), 0);

        std::string journal = fichier("journal");
        EXPECT_NE(journal.find("images 5\n"), std::string::npos) << journal;
        BITMAP *page = simule(5);
        EXPECT_NE(journal.find(ligne_image(5, page)), std::string::npos) << journal;
        destroy_bitmap(page);
        recommence();
    }
}

// Closed from the window manager while running flat out: status 0 and
// nothing said, every time. Where the run notes the request as it reaches
// the demo (the Linux one), the demo is gone within a second of that: the
// way there is xdotool's, the X server's and the window manager's, and
// with every core busy it took up to 0.6 s, while the shutdown alone
// stayed short. The times are printed.
TEST_P(FenetreOpenbox, ClosedByTheWindowManagerEndsWithZero)
{
    const Plateforme &p = *GetParam();
    using ms = std::chrono::duration<double, std::milli>;
    for (const char *comment : {"wmctrl -c", "Alt+F4"}) {
        std::vector<double> arrivees, fins;
        for (int essai = 0; essai < p.fermetures; essai++) {
            SCOPED_TRACE(std::string(comment) + ", try " + std::to_string(essai));
            recommence();
            demarre_demo({}, p.note_fermeture);
            Window w = attend_fenetre();
            ASSERT_NE(w, 0u);
            ASSERT_TRUE(attend_images(w)) << "no fire in the window within 20 s";
            ASSERT_EQ(statut_demo(0ms), -1) << "the demo ended by itself";
            auto debut = std::chrono::steady_clock::now();
            ferme(comment, w);
            if (p.note_fermeture) {
                ASSERT_TRUE(attend_ligne("fermeture")) << "the close request never reached the demo";
            }
            auto recue = p.note_fermeture ? std::chrono::steady_clock::now() : debut;
            int statut = statut_demo(p.note_fermeture ? 1s : 10s);
            ASSERT_NE(statut, -1) << "still running after the close request";
            arrivees.push_back(ms(recue - debut).count());
            fins.push_back(ms(std::chrono::steady_clock::now() - recue).count());
            EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "wait status " << statut;
            EXPECT_EQ(fichier("sortie"), "");
        }
        for (auto *t : {&arrivees, &fins})
            std::sort(t->begin(), t->end());
        int n = p.fermetures;
        if (p.note_fermeture)
            std::printf("%s: %d closes; the request reached the demo in %.0f ms at least, %.0f ms median, "
                        "%.0f ms at most; ",
                        comment, n, arrivees.front(), arrivees[n / 2], arrivees.back());
        else
            std::printf("%s: %d closes; ", comment, n);
        std::printf("it ended %.0f ms at least, %.0f ms median, %.0f ms at most after %s\n", fins.front(),
                    fins[n / 2], fins.back(), p.note_fermeture ? "that" : "the request was sent");
    }
}
