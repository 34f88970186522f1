/*
 * Starts the fire on an Allegro page and advances it frame by frame; demarre comes first, as it
 * seeds the draws.
 */
#include "simulation.h"

#include "effect/fondu.h"
#include "effect/particules.h"
#include "hasard.h"
#include "palette.h"

BITMAP *demarre(unsigned graine)
{
    hasard_graine(graine);
    palette();
    BITMAP *page = create_bitmap_ex(8, 800, 600);
    if (!page)
        return nullptr;
    clear_bitmap(page);
    init_explosion(400, 300);
    return page;
}

void image(BITMAP *page, bool entree)
{
    if (entree) {
        // Row before column: the other order would give the same seed another fire.
        int ligne = hasard() % 600;
        int colonne = hasard() % 800;
        init_explosion(colonne, ligne);
    }
    bouge_vecteurs(page);
    efface_progressif(page);
}
