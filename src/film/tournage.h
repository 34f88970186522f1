// feu-film's frames, one at a time: the one loop of feu-film and of the web
// page's Save, so that the two write the same file.
#pragma once

#include "film/gif.h"
#include "film/ligne.h"

// Draws the demo's frame k (from 1) on lignes, Enter down as l.entree says,
// and writes it to film if it is one frame in l.chaque, shown until the
// time it ends at l.ips. *centiemes is when the last written frame ends,
// 0 before the first: kept so that the rate holds on average. False when
// the writer failed (gif_erreur says why).
bool tourne(GIF_FILM *film, const LIGNE &l, unsigned char **lignes, int k, long *centiemes);
