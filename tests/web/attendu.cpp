// The page the browser must show: the native headless run for a seed, a
// number of frames and the frames with Enter down, seen through the palette
// widened as the library widens it, as feu-film sees it. Writes 800x600
// pixels of red, green and blue bytes to standard output.
// Usage: attendu_web SEED FRAMES [ENTER], ENTER as in feu-film: 10-40,200
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "effect/simulation.h"
#include "effet_allegro.h"
#include "palette.h"

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: attendu_web SEED FRAMES [ENTER]\n");
        return 2;
    }
    unsigned graine = strtoul(argv[1], nullptr, 10);
    int images = atoi(argv[2]);
    std::vector<bool> entree(images + 1, false);
    // The tests give well-formed lists; ranges and single frames.
    for (const char *p = argc == 4 ? argv[3] : ""; *p;) {
        char *fin;
        long de = strtol(p, &fin, 10), a = de;
        if (*fin == '-')
            a = strtol(fin + 1, &fin, 10);
        for (long k = de; k <= a && k <= images; k++)
            entree[k] = true;
        p = *fin == ',' ? fin + 1 : fin;
        if (fin == p && *p) {
            fprintf(stderr, "attendu_web: bad list '%s'\n", argv[3]);
            return 2;
        }
    }

    install_allegro(SYSTEM_NONE, &errno, atexit);
    BITMAP *page = demarre(graine);
    if (!page)
        return 1;
    for (int k = 1; k <= images; k++)
        image(page, entree[k]);
    std::vector<unsigned char> rgb;
    rgb.reserve(800 * 600 * 3);
    for (int i = 0; i < 600; i++)
        for (int j = 0; j < 800; j++) {
            const RGB &c = pal[page->line[i][j]];
            rgb.push_back((unsigned char)huit_bits(c.r));
            rgb.push_back((unsigned char)huit_bits(c.g));
            rgb.push_back((unsigned char)huit_bits(c.b));
        }
    destroy_bitmap(page);
    return fwrite(rgb.data(), 1, rgb.size(), stdout) == rgb.size() ? 0 : 1;
}
