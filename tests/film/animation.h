// An animated GIF read back with giflib's own reader, its frames composed
// as a viewer shows them: each drawn over what the one before left, after
// that one's disposal.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// A pixel that no frame has drawn, or that a disposal cleared: browsers show
// the page behind it. No colour equals it.
const uint32_t VIDE = 0xff000000u;

struct Cadre {
    int gauche, haut, largeur, hauteur;
    bool operator==(const Cadre &c) const
    {
        return gauche == c.gauche && haut == c.haut && largeur == c.largeur && hauteur == c.hauteur;
    }
};

inline std::ostream &operator<<(std::ostream &o, const Cadre &c)
{
    return o << c.largeur << "x" << c.hauteur << " at (" << c.gauche << ", " << c.haut << ")";
}

struct Animation {
    std::string erreur;  // why it could not be read, or empty
    int largeur = 0, hauteur = 0;
    bool boucle = false;                       // loops for ever
    std::vector<std::vector<uint32_t>> images;  // 0xRRGGBB or VIDE, row by row
    std::vector<int> delais;                    // hundredths of a second
    std::vector<int> dispositions;              // each frame's DISPOSE_*
    std::vector<Cadre> cadres;                  // where each frame is drawn
};

Animation lit_animation(const std::string &fichier);
