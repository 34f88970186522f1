// An animated GIF read back with giflib's own reader, its frames composed
// as a viewer shows them: each drawn over the one before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Animation {
    std::string erreur;  // why it could not be read, or empty
    int largeur = 0, hauteur = 0;
    bool boucle = false;                       // loops for ever
    std::vector<std::vector<uint32_t>> images;  // 0xRRGGBB, row by row
    std::vector<int> delais;                    // hundredths of a second
};

Animation lit_animation(const std::string &fichier);
