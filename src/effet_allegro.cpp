// The effect on Allegro bitmaps: the demo's forms of its functions, which
// hand the bitmap's rows to the effect, and the start-up that also installs
// the palette.
#include "effet_allegro.h"

#include "palette.h"

void bouge_vecteurs(BITMAP *page)
{
    bouge_vecteurs(page->line);
}

void efface_progressif(BITMAP *page)
{
    efface_progressif(page->line);
}

void efface_par(int chemin, BITMAP *page)
{
    efface_par(chemin, page->line);
}

void efface_progressif_simple(BITMAP *page)
{
    efface_progressif_simple(page->line);
}

BITMAP *demarre(unsigned graine)
{
    BITMAP *page = create_bitmap_ex(8, 800, 600);
    if (!page)
        return nullptr;
    COULEUR couleurs[256];
    demarre(graine, page->line, couleurs);
    installe_palette(couleurs);
    return page;
}

void image(BITMAP *page, bool entree)
{
    image(page->line, entree);
}
