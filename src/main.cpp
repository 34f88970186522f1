// Particle fire: an 800x600 palette window, a burst of particles that fall
// and bounce, and a fade that turns their dots into fire trails.
// Enter throws a new burst from a random point; Escape, or closing the
// window, quits.

#include <allegro.h>
#include <ctime>

#include "arret.h"
#include "bureau.h"
#include "effect/hasard.h"
#include "effect/particules.h"
#include "effet_allegro.h"
#include "palette.h"

BITMAP *page;

// Text mode first, or the message may be hidden behind the window.
static int erreur(const char *message)
{
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("%s", message);
    return 1;
}

int main()
{
    bureau_identite();
    // With no display at all, every later library call would crash.
    if (allegro_init() != 0) {
        allegro_message("Erreur initialisation graphique\n");
        return 1;
    }
    arret_installe();
    install_keyboard();
    hasard_graine((unsigned)time(nullptr));

    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 600, 0, 0) != 0)
        return erreur("Erreur initialisation graphique\n");
    palette();

    page = create_bitmap(800, 600);
    if (!page)
        return erreur("Erreur allocation page\n");
    clear_bitmap(page);

    init_explosion(400, 300);
    arret_signaux();  // until now a signal ends the demo at once

    // Unthrottled: Escape is read at the bottom, so one frame always shows.
    // Closing the window ends the loop the same way.
    do {
        if (key[KEY_ENTER]) {
            int ligne = hasard() % 600;
            int colonne = hasard() % 800;
            init_explosion(colonne, ligne);
        }
        bouge_vecteurs(page);
        efface_progressif(page);
        blit(page, screen, 0, 0, 0, 0, 800, 600);
    } while (!key[KEY_ESC] && !arret_fermeture && !arret_signal);

    if (arret_signal)
        arret_termine();  // killed or interrupted: shut down, and say so
    return 0;
}
END_OF_MAIN()
