#include "fondu.h"

// In place, top to bottom and left to right: the pixel above and the one on
// the left already hold this pass's values. That order is part of the
// picture; a sweep from a copy of the page would give another one.
void efface_progressif(BITMAP *page)
{
    unsigned char **p = page->line;
    for (int i = 1; i < 599; i++) {
        for (int j = 1; j < 799; j++) {
            int a = (p[i - 1][j] + p[i + 1][j] + p[i][j - 1] + p[i][j + 1]) / 4;
            p[i][j] = a > 1 ? a - 2 : 0;
        }
    }
}
