// The fire as an animated GIF: the page's bytes are the picture's colour
// indexes and the fire palette is its colour table, so every pixel is kept.
// Frames are drawn over the one before: only the box of pixels that changed
// is written.
#pragma once

#include "effect/couleurs.h"

struct GifFileType;

// Where the bytes go, when not to a file descriptor: n bytes at octets,
// handed to qui; returns how many it took, n unless it failed.
typedef int (*GIF_SORTIE)(void *qui, const unsigned char *octets, int n);

struct GIF_FILM {
    GifFileType *gif;
    int fd;                   // where the bytes go; the caller opened it
    GIF_SORTIE sortie;        // or where they go instead (the web page's writer)
    void *qui;                // what sortie is given
    int echelle;              // each pixel written as an echelle x echelle block
    int ecrites;              // frames written so far
    int erreur_systeme;       // errno of a failed write, or 0
    int erreur_gif;           // giflib's code for what failed, or 0
    unsigned char *avant;     // the last page written, to find what changed
    unsigned char *ligne;     // one output row
};

// Starts the file: the screen of 800x600 times echelle, the colours widened
// from 6 to 8 bits per component as the demo's window shows them, and
// looping for ever. False on failure (gif_erreur says why).
bool gif_ouvre(GIF_FILM *f, int fd, const COULEUR couleurs[256], int echelle);

// The same file, its bytes handed to sortie instead, as they come: the one
// writer for feu-film and for the web page's Save.
bool gif_ouvre_vers(GIF_FILM *f, GIF_SORTIE sortie, void *qui, const COULEUR couleurs[256], int echelle);

// Adds the 800x600 page, given by its rows, as the next frame, shown for
// centiemes hundredths of a second.
bool gif_image(GIF_FILM *f, const unsigned char *const *lignes, int centiemes);

// Ends the file and frees what gif_ouvre took; the fd stays open.
bool gif_ferme(GIF_FILM *f);

// Why the last call failed, in words.
const char *gif_erreur(const GIF_FILM *f);
