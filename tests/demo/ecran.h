// The X server side of the window tests and of the Wine benchmark: a
// private Xvfb, the demo's window found among the others, its pixels read
// back. No Google Test here: the benchmark uses it too.
#pragma once

#include <X11/Xlib.h>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// Starts Xvfb with its screens ("WxHxD", or several such separated by
// spaces: screens 0, 1...) on a free display, without resets
// (a server that resets as its last client leaves refuses the next one for
// a moment, and xdotool comes and goes all the time); sets affichage.
// Returns its process id, or 0 with why in panne, in the server's words.
pid_t xvfb_demarre(const std::string &ecran, const std::string &journal, std::string &affichage,
                   std::string &panne);

// One screenshot of a window, as 0xRRGGBB per pixel.
struct Capture {
    int largeur = 0, hauteur = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int ligne, int colonne) const { return pixels[ligne * largeur + colonne]; }
};

// Reads the window back; on a palette screen through the window's colour
// map. Empty if the window cannot be read.
Capture capture(Display *dpy, Window w);

// How a program's window is told from the others of its class: any size,
// the 800x600 page, or anything but (a message box).
enum class Taille { quelconque, page, autre };

// The first viewable window of this class below the root, larger than one
// pixel and of that size; 0 while there is none.
Window cherche_fenetre(Display *dpy, const std::string &classe, Taille taille, Window w = 0);

// Every window with its class and size, to say what there is on screen.
std::string liste_fenetres(Display *dpy, Window w = 0);
