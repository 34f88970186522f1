#include "particules.h"

#include <cmath>

#include "hasard.h"

VECTEUR VECT[NB_VECTEURS];
float poids = 0.1f;

// Every step is one float operation in the written order: together with
// -ffp-contract=off this gives the same bits on every machine.
void init_explosion(int colonne, int ligne)
{
    for (int i = 0; i < NB_VECTEURS; i++) {
        VECTEUR *v = &VECT[i];
        v->x = (float)colonne;
        v->y = (float)ligne;

        float u = hasard() / 32767.0f * 2.0f - 1.0f;
        float w = hasard() / 32767.0f * 10.0f - 5.0f;
        float n = std::sqrt(u * u + w * w);
        if (n != 0.0f)
            n = 1.0f / n;
        float s = hasard() / 32767.0f * 2.5f;

        // A tall box normalised: the spray goes mostly up and down.
        v->vx = n * s * u;
        v->vy = n * s * w;
        v->couleur = 255;
    }
}

void bouge_vecteurs(unsigned char **lignes)
{
    for (int i = 0; i < NB_VECTEURS; i++) {
        VECTEUR *v = &VECT[i];
        v->x = v->x + v->vx;
        v->y = v->y + v->vy;

        // A bounce negates whatever the sign, and the stopped frame gets
        // no gravity; this is what lets particles settle on the floor.
        if (v->y > 598.0f) {
            v->y = 598.0f;
            v->vy = -v->vy / 1.5f;
        } else if (v->y < 2.0f) {
            v->y = 2.0f;
            v->vy = -v->vy / 1.5f;
        } else {
            v->vy = v->vy + poids;
        }

        if (v->x < 2.0f) {
            v->x = 2.0f;
            v->vx = -v->vx / 1.5f;
        } else if (v->x > 798.0f) {
            v->x = 798.0f;
            v->vx = -v->vx / 1.5f;
        }

        // The bounds above keep this inside the page: no clipping needed.
        lignes[(int)v->y][(int)v->x] = (unsigned char)v->couleur;
    }
}
