/*
 * Starts the fire and steps it one frame at a time, particles first, then the fade.
 */
#include "simulation.h"

#include <cstring>

#include "fondu.h"
#include "particules.h"
#include "hasard.h"

void demarre(unsigned graine, unsigned char **lignes, COULEUR couleurs[256])
{
    hasard_graine(graine);
    remplit_palette(couleurs);
    for (int i = 0; i < 600; i++)
        memset(lignes[i], 0, 800);
    init_explosion(400, 300);
}

void image(unsigned char **lignes, bool entree)
{
    if (entree) {
        // Row before column: the order of draws is part of a seed's result.
        int ligne = hasard() % 600;
        int colonne = hasard() % 800;
        init_explosion(colonne, ligne);
    }
    bouge_vecteurs(lignes);
    efface_progressif(lignes);
}
