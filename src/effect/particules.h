// The heat source: a burst of particles that fall, bounce off an inner box
// and plot the hottest colour into the page every frame.
#pragma once

#define NB_VECTEURS 2000

struct VECTEUR {
    float x, y;    // column and row, in pixels
    float vx, vy;  // pixels per frame; positive vy falls
    int couleur;   // only the low byte reaches the page
};

extern VECTEUR VECT[NB_VECTEURS];
extern float poids;

// Throws every particle from (colonne, ligne) with a new random speed.
void init_explosion(int colonne, int ligne);

// Moves every particle one frame and plots it into the page, given by its
// rows of bytes: at least 599 rows of at least 799.
void bouge_vecteurs(unsigned char **lignes);
