/*
 * Draws each frame, and writes those whose number chaque divides.
 */
#include "film/tournage.h"

#include "effect/simulation.h"

bool tourne(GIF_FILM *film, const LIGNE &l, unsigned char **lignes, int k, long *centiemes)
{
    image(lignes, dans(l.entree, k));
    if (k % l.chaque != 0)
        return true;
    // At 30 ips the ends fall at 3, 6 and 10, so rounding doesn't add up.
    long suivant = (long)(k / l.chaque) * 100 / l.ips;
    bool bon = gif_image(film, lignes, (int)(suivant - *centiemes));
    *centiemes = suivant;
    return bon;
}
